// Test entry point for tests with windows: a QApplication on the offscreen platform unless the
// environment chose another.
#include <QApplication>
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Before the application object: Qt reads the temporary folder once.
    const velmora::test::PrivateTemporaryFolder temporary;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return velmora::test::testExitCode(RUN_ALL_TESTS());
}
