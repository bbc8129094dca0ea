/*
 * Prints the program's name and version and exits with status 0.
 */
#include <cstdio>
int main() {
    std::puts("orvane " ORVANE_VERSION);
    return 0;
}
