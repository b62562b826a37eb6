// Test entry point for tests without windows: a QCoreApplication around GoogleTest.
#include <QCoreApplication>
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return velmora::test::testExitCode(RUN_ALL_TESTS());
}
