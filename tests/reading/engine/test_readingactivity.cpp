// Subscribers hear of a reading's start and end on the user-interface thread, whichever thread
// changed the state, once per change.

#include "reading/engine/ReadingActivity.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace velmora;

TEST(ReadingActivity, StartsAndEndsArriveOnTheUserInterfaceThreadOnceEach)
{
    ReadingState state;
    ReadingActivity activity(state);
    test::FakeClock clock;
    QStringList heard;
    QObject::connect(&activity, &ReadingActivity::readingStarted, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        heard.append(QStringLiteral("start"));
    });
    QObject::connect(&activity, &ReadingActivity::readingEnded, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        heard.append(QStringLiteral("end"));
    });

    state.beginReading();
    const quint64 first = state.generation();
    // Not inside the command that started the reading.
    EXPECT_TRUE(heard.isEmpty());
    state.beginReading(); // a second reading supersedes the first: still one reading going on
    const quint64 second = state.generation();
    std::thread reader([&] {
        EXPECT_FALSE(state.endReading(first, clock)); // superseded: changes nothing
        EXPECT_TRUE(state.endReading(second, clock));
    });
    reader.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
    EXPECT_FALSE(activity.isActive());

    // A cycle between its repetitions clears and sets the flag directly.
    state.setReadingActive(true);
    state.setReadingActive(true);
    state.setReadingActive(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 4);
}

TEST(ReadingActivity, AStateThatOutlivesItsSubscriberTellsNobody)
{
    ReadingState state;
    {
        ReadingActivity activity(state);
        state.beginReading();
    }
    state.setReadingActive(false);
    QCoreApplication::processEvents(); // the queued start finds no receiver and does nothing
    SUCCEED();
}
