#include "engine/Ref.h"

#include <cstdio>

int main() {
    std::puts("velorak engine demo");
    return 0;
}
