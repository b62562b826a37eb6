#pragma once
// A power control that only records: it never powers anything off. Its answer comes later on the
// event loop, as the real one's does, or when the test gives it.

#include "core/PowerControl.h"

#include <functional>

namespace velmora::test {

class FakePowerControl final : public PowerControl {
public:
    void powerOff(std::function<void(const PowerOffResult &)> done) override;

    // Answers the call under way (when the test holds the answers); false when none is.
    bool answer(const PowerOffResult &result);

    int calls = 0;
    PowerOffResult nextResult{true, {}};
    bool holdAnswers = false;       // the test answers itself
    std::function<void()> onCall;   // at the moment of the request, before any answer

private:
    std::function<void(const PowerOffResult &)> m_pending;
};

} // namespace velmora::test
