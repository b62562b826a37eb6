// Test entry point for tests without windows: a QCoreApplication around GoogleTest.
#include <QCoreApplication>
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Before the application object: Qt reads the temporary folder once.
    const velmora::test::PrivateTemporaryFolder temporary;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return velmora::test::testExitCode(RUN_ALL_TESTS());
}
