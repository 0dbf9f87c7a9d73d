// Typed signal handlers: what they are handed, what is refused, and what a throw leaves.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"

namespace kv::desktop::gtk {
namespace {

// Collects the warnings of the signal helper while it lives.
class Warnings {
 public:
  Warnings() {
    // Both log domains feed one list, so its order is the order of logging. GLib keeps the address
    // of lines_ until the destructor removes the handlers.
    id_ = g_log_set_handler("kv-glib-signal", G_LOG_LEVEL_WARNING, collect, &lines_);
    caughtId_ = g_log_set_handler("kv-glib-caught", G_LOG_LEVEL_WARNING, collect, &lines_);
  }
  ~Warnings() {
    g_log_remove_handler("kv-glib-signal", id_);
    g_log_remove_handler("kv-glib-caught", caughtId_);
  }
  // A copy would remove the same handler ids a second time, and GLib would still write to the
  // first object's list.
  Warnings(const Warnings&) = delete;
  Warnings& operator=(const Warnings&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Static because GLib calls a plain function; the list comes back as its user data.
  static void collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer lines) {
    static_cast<std::vector<std::string>*>(lines)->emplace_back(message);
  }
  std::vector<std::string> lines_;
  guint id_ = 0, caughtId_ = 0;
};

// A widget whose own focus handler answers no, so an answer of yes is the test handler's.
GObjectPtr<GtkWidget> plainButton() {
  // Sinking the floating reference makes it a full one, which the pointer then owns.
  GObjectPtr<GtkWidget> button(GTK_WIDGET(g_object_ref_sink(gtk_button_new())));
  gtk_widget_set_can_focus(button.get(), FALSE);
  return button;
}

// GtkWidget::focus passes an enum and wants a boolean back: both ways are checked.
gboolean emitFocus(GtkWidget* widget) {
  gboolean handled = FALSE;
  // The last argument receives the answer. It starts as FALSE, so it does not hold a stray value.
  g_signal_emit_by_name(widget, "focus", GTK_DIR_TAB_FORWARD, &handled);
  return handled;
}

TEST(Signals, HandlerGetsTheSignalsValuesAndItsAnswerCounts) {
  GObjectPtr<GtkWidget> button = plainButton();
  GtkDirectionType seen{};
  SignalConnection focus =
      connect(button.get(), "focus", [&seen](GtkWidget*, GtkDirectionType direction) {
        seen = direction;
        return gboolean(TRUE);
      });
  EXPECT_TRUE(emitFocus(button.get()));
  EXPECT_EQ(seen, GTK_DIR_TAB_FORWARD);

  // A detailed name, as GLib parses it.
  GObjectPtr<GSimpleAction> action(g_simple_action_new("kv-test", nullptr));
  std::vector<std::string> changed;
  // The part after "::" limits the handler to changes of that one property.
  SignalConnection enabled = connect(
      action.get(), "notify::enabled",
      [&changed](GSimpleAction*, GParamSpec* property) { changed.emplace_back(property->name); });
  // A new action is enabled, so this is a real change and notifies once.
  g_simple_action_set_enabled(action.get(), FALSE);
  EXPECT_EQ(changed, std::vector<std::string>{"enabled"});

  // Gone with its connection: an emission afterwards reaches nothing.
  focus = {};
  // A different direction is put in first, so a handler that still ran would show by overwriting
  // it.
  seen = GTK_DIR_UP;
  EXPECT_FALSE(emitFocus(button.get()));
  EXPECT_EQ(seen, GTK_DIR_UP);
}

TEST(Signals, HandlerThatDoesNotFitTheSignalIsRefused) {
  GObjectPtr<GtkWidget> button = plainButton();
  GtkWidget* widget = button.get();
  struct Case {
    const char* what;
    // Wrapped in a function so that connecting happens inside the loop, while that case's Warnings
    // is listening.
    std::function<SignalConnection()> connectIt;
  };
  const Case cases[] = {
      {"too few values",
       [widget] { return connect(widget, "focus", [](GtkWidget*) { return gboolean(TRUE); }); }},
      {"too many values",
       [widget] {
         return connect(widget, "focus",
                        [](GtkWidget*, GtkDirectionType, gpointer) { return gboolean(TRUE); });
       }},
      {"a pointer for a number",
       [widget] {
         return connect(widget, "focus", [](GtkWidget*, GParamSpec*) { return gboolean(TRUE); });
       }},
      {"no answer where one is wanted",
       [widget] { return connect(widget, "focus", [](GtkWidget*, GtkDirectionType) {}); }},
      {"an answer where none is wanted",
       [widget] { return connect(widget, "clicked", [](GtkWidget*) { return gboolean(TRUE); }); }},
      {"no such signal",
       [widget] { return connect(widget, "kv-no-such-signal", [](GtkWidget*) {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each case, so the single line expected below belongs to this refusal.
    Warnings warnings;
    SignalConnection connection = c.connectIt();
    // The last two cases connect to other signals than focus, so for them the warning is the real
    // evidence.
    EXPECT_FALSE(emitFocus(widget));  // nothing of the refused handler runs
    ASSERT_EQ(warnings.lines().size(), 1u);
    // The warning has to name the object's actual type, although the handlers take a GtkWidget.
    EXPECT_NE(warnings.lines().front().find("GtkButton"), std::string::npos)
        << warnings.lines().front();
  }
}

TEST(Signals, ThrowIsCaughtLoggedAndAnswersNo) {
  GObjectPtr<GtkWidget> button = plainButton();
  int calls = 0;
  SignalConnection focus =
      connect(button.get(), "focus", [&calls](GtkWidget*, GtkDirectionType) -> gboolean {
        // The first call throws a standard exception, whose text can be logged, and the second a
        // bare int, which has none. Neither may unwind through GLib's C code.
        if (++calls == 1) throw std::runtime_error("the disk is full");
        throw 42;
      });
  Warnings warnings;
  EXPECT_FALSE(emitFocus(button.get()));
  EXPECT_FALSE(emitFocus(button.get()));  // still connected: the next emission runs it again
  // One line for each emission, in order: a throw neither disconnects the handler nor silences the
  // next warning.
  ASSERT_EQ(warnings.lines().size(), 2u);
  EXPECT_EQ(warnings.lines()[0], "GtkButton::focus handler failed: the disk is full");
  EXPECT_EQ(warnings.lines()[1], "GtkButton::focus handler failed: an unknown exception");
}

TEST(Signals, ReleasedHandlerLivesAsLongAsItsObject) {
  auto held = std::make_shared<int>(0);
  // A weak pointer watches the number without keeping it alive. Once held is moved into the
  // handler, the handler is its sole owner.
  std::weak_ptr<int> watch = held;
  GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new()));
  // Without release, the temporary connection would end with this statement and disconnect the
  // handler before the first click.
  connect(button, "clicked", [held = std::move(held)](GtkWidget*) { ++*held; }).release();
  gtk_button_clicked(GTK_BUTTON(button));
  gtk_button_clicked(GTK_BUTTON(button));
  ASSERT_FALSE(watch.expired());
  // Two clicks took the number from 0 to 2, so the handler was still connected.
  EXPECT_EQ(*watch.lock(), 2);
  // Drops the test's reference, the last one, which destroys the button and its handlers.
  g_object_unref(button);
  EXPECT_TRUE(watch.expired());  // what the handler held went with the object
}

}  // namespace
}  // namespace kv::desktop::gtk
