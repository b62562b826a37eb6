#pragma once
// The announcement times: table telltime of "draft.dat".

#include "core/DataModule.h"

#include <QList>
#include <QString>

namespace velmora {

struct TellTimeRecord {
    int id = 0;
    QString stime; // "hh:nn:ss"
    QString text;
    QString vocarn; // null when the row holds none
    bool isPlay = false;
};

class TellTimeStore {
public:
    static constexpr const char *TellTimeQuery = "select * from telltime order by stime";

    explicit TellTimeStore(TDM &dm)
        : m_dm(dm)
    {
    }

    // By stime.
    QList<TellTimeRecord> tellTimes() const;
    bool setTellTimePlay(int id, bool isPlay);

private:
    TDM &m_dm;
};

} // namespace velmora
