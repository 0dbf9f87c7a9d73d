#pragma once
#include <string>
#include <string_view>

namespace kv::rules {

// The unread count a page shows at the start of its title, in the usual form "(N) …":
// digits only, directly after "(", with ")" and a space after them, so "(3) Inbox" counts
// 3 and "( 3) x", "(3)x", "(-1) x" or a title without the prefix count nothing. A count
// too large to be real (more than nine digits) counts nothing either. "(99+) x" counts
// 100, what a page means by it. Never interpreted as markup.
unsigned unreadCount(std::string_view pageTitle);

// The count as a badge shows it: "" for none, "1" … "99", then "99+".
std::string badgeText(unsigned count);

// "(3) KestraVane", or the title alone when nothing is unread.
std::string titleWithCount(std::string_view title, unsigned count);

}  // namespace kv::rules
