#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Look for leaks now, while the libraries' loaded modules are still there
    // to be named: Allegro unloads its sound and X modules at exit, and the
    // leak check that would run after that cannot tell whose memory it sees.
    // A leak ends the program here with the sanitizer's failure code.
    __lsan_do_leak_check();
#endif
    return result;
}
