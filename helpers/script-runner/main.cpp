#include <cstdio>

// Stands in for the system's script runner; the terminal runs fill it in.
int main() {
    std::fputs("zorvane-script-runner: no script runner is available yet\n", stderr);
    return 1;
}
