// The program: hands the command line and KESTRAVANE_URL to the entry, on the GTK shell.
// Nothing here touches GTK before the entry has parsed the command line; the user's language
// is taken first, so that every text the client makes is in it.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "client/entry.hpp"
#include "desktop/gtk/app/factory.hpp"
#include "text/translate.hpp"

int main(int argc, char** argv) {
  kv::text::setUpTranslations();
  const std::vector<std::string> args(argv, argv + argc);
  const char* envUrl = std::getenv("KESTRAVANE_URL");

  kv::client::DesktopFactory desktop{
      .makeNotifier =
          [](std::string appId, std::span<const unsigned char> icon) {
            return kv::desktop::gtk::makeNotifier(std::move(appId), icon);
          },
      .createApp =
          [](kv::desktop::AppSettings settings) {
            return kv::desktop::gtk::createApp(std::move(settings));
          },
  };
  return kv::client::runEntry(args, envUrl ? envUrl : "", std::cout, std::cerr, desktop);
}
