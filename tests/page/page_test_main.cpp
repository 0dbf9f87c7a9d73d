/*
 * Starts GoogleTest, then GTK, and returns 1 before running tests when no display opens.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run the page tests under scripts/desktop-session\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
