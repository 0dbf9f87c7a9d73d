#pragma once
#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {

// What the view paints behind its documents: the window's own colour while a document loads
// and behind one that paints a background of its own (so nothing flashes white and a
// translucent page shows that colour through), white behind a document with none at all, as
// the web draws it. A script in the client's own world reports the document's computed
// backgrounds when its markup is read and again when it has loaded; the page cannot reach
// or fake that channel.
class PageBackdrop final {
 public:
  PageBackdrop(WebKitWebView* view, WebKitUserContentManager* content, const GdkRGBA& siteColour);
  PageBackdrop(const PageBackdrop&) = delete;
  PageBackdrop& operator=(const PageBackdrop&) = delete;
  PageBackdrop(PageBackdrop&&) = delete;
  PageBackdrop& operator=(PageBackdrop&&) = delete;
  ~PageBackdrop();

 private:
  void paint(const GdkRGBA& colour);
  void onReport(WebKitJavascriptResult* result);

  WebKitWebView* view_;  // borrowed: the window owns it and outlives this
  GObjectPtr<WebKitUserContentManager> content_;
  const GdkRGBA siteColour_;
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
