// Test main that adopts the environment's locale the way Qt does at start-up,
// so a comma-decimal locale reaches every C library call of the code under test.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <locale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (std::getenv("KORVALA_REQUIRE_COMMA_LOCALE")) {
        const lconv* conv = std::localeconv();
        if (std::strcmp(conv->decimal_point, ",") != 0) {
            std::fprintf(stderr, "the comma-decimal locale is not installed (locale-gen ru_RU.UTF-8)\n");
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
