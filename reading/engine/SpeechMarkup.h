#pragma once
// The markup values of the program: the pause-symbol table, the delay of "※", the six role voices
// and the date format. Written on the user-interface thread (start-up, settings dialog, date
// window), read by the reading thread as one immutable snapshot per chunk.

#include "reading/engine/MarkupText.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace velmora {

class IniFile;

class SpeechMarkup {
public:
    SpeechMarkup();

    // The values as they are now; a later change does not alter a snapshot already taken.
    std::shared_ptr<const MarkupValues> values() const;

    // (Re)loads the pause-symbol table from the records of "select * from delaytime", in their order.
    void getdelaystring(const QList<DelayRecord> &records);

    void setDelaySymbolMs(int ms);
    void setDateFormat(int formatNumber);
    // role 1..6; an empty description unbinds the role.
    void setRoleVoice(int role, const QString &description);

    // Reads [character] reader1 .. reader6, binds every role whose binding is not empty and
    // returns the six captions of the role menu items.
    QStringList getreader(const IniFile &settings);
    // The same from the six bindings themselves (the draft editor applies the same rule).
    QStringList applyRoleBindings(const QStringList &bindings);

private:
    template<typename Change>
    void update(Change change);

    mutable std::mutex m_mutex;
    std::shared_ptr<const MarkupValues> m_values;
};

} // namespace velmora
