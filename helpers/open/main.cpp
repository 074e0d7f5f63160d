#include <cstdio>

// Stands in for the system's application opener; the terminal runs fill it in.
int main() {
    std::fputs("zorvane-open: no application opener is available yet\n", stderr);
    return 1;
}
