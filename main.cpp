#include <cstdio>

int main() {
  std::puts("cvserver");
  return 0;
}
