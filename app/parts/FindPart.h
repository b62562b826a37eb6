#pragma once
// The main window's find-and-replace strip: its fields and buttons in the strip's body, acting on
// the main editor, and the two pictures of its title bar that open and close it.

#include "app/parts/AppPart.h"

namespace velmora {

class FindStrip;

class FindPart final : public AppPart {
public:
    explicit FindPart(AppContext &context);

    FindStrip *strip() const { return m_strip; }

private:
    FindStrip *m_strip = nullptr; // a child of the strip's body
};

} // namespace velmora
