// Runs GoogleTest inside a QApplication, so tests can make windows and GL contexts. Listing the
// tests needs no display, so ctest can discover them anywhere.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
