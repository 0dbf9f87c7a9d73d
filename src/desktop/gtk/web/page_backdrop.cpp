// Keeps the colour WebKit paints behind a document in step with what that document paints itself.
// The constructor paints the window's colour, then installs a message handler and a user script
// that share one script world. Each commit repaints the window's colour; the script's reports then
// reach onReport, which has the rules pick white or that colour and hands it to paint. The
// handler's registration lives on the content manager, so the destructor has to undo it.
#define G_LOG_DOMAIN "kv-web-page-backdrop"
#include "desktop/gtk/web/page_backdrop.hpp"

#include <array>
#include <string>

#include "desktop/gtk/web/web_context.hpp"
#include "rules/page_backdrop.hpp"

namespace kv::desktop::gtk {

namespace {

// Must match the name the script posts to under messageHandlers; if the two differ, no report
// arrives.
constexpr char handlerName[] = "kvBackdrop";

// Root and body, colour then image each; posted at once and again when the page has loaded
// (a style sheet that came late may have given it a background by then).
constexpr char reportScript[] = R"js((() => {
  const report = () => {
    const facts = [document.documentElement, document.body].flatMap((box) => {
      if (!box) return ["", ""];
      const style = getComputedStyle(box);
      return [style.backgroundColor, style.backgroundImage];
    });
    window.webkit.messageHandlers.kvBackdrop.postMessage(facts);
  };
  report();
  if (document.readyState !== "complete") addEventListener("load", report, { once: true });
})();)js";

// Gives an empty string for an item that is no string, including the undefined read past the end
// of a short array.
std::string stringAt(JSCValue* list, guint index) {
  GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(list, index));
  if (!item || !jsc_value_is_string(item.get())) return {};
  GCharPtr text(jsc_value_to_string(item.get()));
  return text ? text.get() : "";
}

}  // namespace

PageBackdrop::PageBackdrop(WebKitWebView* view, WebKitUserContentManager* content,
                           const GdkRGBA& siteColour)
    : view_(view), content_(retain(content)), siteColour_(siteColour) {
  paint(siteColour_);
  // Registered before the script is added, and in the same world, so the script's first post finds
  // its handler.
  webkit_user_content_manager_register_script_message_handler_in_world(content, handlerName,
                                                                       clientScriptWorld);
  GCharPtr signal(g_strdup_printf("script-message-received::%s", handlerName));
  signals_.push_back(connect(
      content, signal.get(),
      [this](WebKitUserContentManager*, WebKitJavascriptResult* result) { onReport(result); }));
  WebKitUserScript* script = webkit_user_script_new_for_world(
      reportScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
      clientScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager holds its own reference to the script, so this one is dropped.
  webkit_user_script_unref(script);
  // A new document has painted nothing yet: the window's colour until it reports.
  signals_.push_back(connect(view, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) paint(siteColour_);
  }));
}

PageBackdrop::~PageBackdrop() {
  // Disconnected first, so no report or load event can call into an object being torn down.
  signals_.clear();
  webkit_user_content_manager_unregister_script_message_handler_in_world(
      content_.get(), handlerName, clientScriptWorld);
}

void PageBackdrop::paint(const GdkRGBA& colour) {
  GdkRGBA shown{};
  webkit_web_view_get_background_color(view_, &shown);
  // A document may report twice with the same outcome; an unchanged colour is not set again.
  if (gdk_rgba_equal(&shown, &colour)) return;
  webkit_web_view_set_background_color(view_, &colour);
}

void PageBackdrop::onReport(WebKitJavascriptResult* result) {
  JSCValue* facts = webkit_javascript_result_get_js_value(result);
  // Anything but an array leaves the current colour standing.
  if (!jsc_value_is_array(facts)) return;
  std::array<std::string, 4> values;
  // Items 0 and 1 are the root's colour and image, 2 and 3 the body's; a missing body gives two
  // empty strings.
  for (guint i = 0; i < values.size(); ++i) values[i] = stringAt(facts, i);
  const auto backdrop = kv::rules::backdropFor({values[0], values[1]}, {values[2], values[3]});
  const bool white = backdrop == kv::rules::Backdrop::white;
  g_debug("backdrop %s: the document %s", white ? "white" : "the window's colour",
          white ? "paints no background of its own" : "paints a background of its own");
  static constexpr GdkRGBA webWhite{1, 1, 1, 1};
  paint(white ? webWhite : siteColour_);
}

}  // namespace kv::desktop::gtk
