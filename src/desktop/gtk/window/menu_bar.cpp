// Builds the window's menu bar in one pass: buildMenuBar opens a menu, and the items added after
// that land in it until the next one is opened. The items' handlers reach the view, window, shell
// and find bar through plain pointers taken from the target, so those must live as long as the
// menus can be used. Shortcuts go into the caller's accelerator group and work only in a window
// that group is attached to. Do Not Disturb, find, spelling and Live TV items appear only when the
// shell or target supplies what they need.
#define G_LOG_DOMAIN "kv-window-menu-bar"
#include "desktop/gtk/window/menu_bar.hpp"

#include <initializer_list>
#include <string>

#include "desktop/gtk/alerts/do_not_disturb.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "desktop/gtk/window/autostart.hpp"
#include "desktop/gtk/window/page_steering.hpp"
#include "desktop/gtk/window/print.hpp"
#include "desktop/gtk/window/sign_out.hpp"
#include "desktop/gtk/window/spelling_menu.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

// A key of 0 means no shortcut; entry() then adds no main accelerator.
struct Shortcut {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType{};
};

constexpr auto ctrl = GDK_CONTROL_MASK;
// Combining two C enum flags gives an integer in C++, so the result is cast back to the flag type.
constexpr auto shiftCtrl = static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK);
constexpr auto shiftCtrlAlt =
    static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);

constexpr auto alt = GDK_MOD1_MASK;
constexpr auto none = GdkModifierType{};

// Appends to the menu that beginMenu() opened last. menu_ is null until then, so beginMenu() has
// to come before anything that adds an item. The widgets belong to their parents and no handler
// captures the builder, so it may go as soon as the bar is built.
class MenuBuilder {
 public:
  explicit MenuBuilder(GtkAccelGroup* accelerators) : accelerators_(accelerators) {}

  // title carries its mnemonic: "_File".
  GtkWidget* beginMenu(GtkWidget* bar, const std::string& title) {
    GtkWidget* header = gtk_menu_item_new_with_mnemonic(title.c_str());
    menu_ = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu_), accelerators_);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(header), menu_);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), header);
    return menu_;
  }

  GtkWidget* entry(const std::string& label, std::function<void()> action, Shortcut shortcut = {},
                   std::initializer_list<Shortcut> alsoOn = {}) {
    // The main shortcut is shown beside the label; those in alsoOn work but stay unseen, as they
    // lack GTK_ACCEL_VISIBLE. Reload, for example, shows Ctrl+R and also answers to F5.
    GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
    connect(item, "activate", [action = std::move(action)](GtkWidget*) { action(); }).release();
    if (shortcut.key) {
      gtk_widget_add_accelerator(item, "activate", accelerators_, shortcut.key, shortcut.modifiers,
                                 GTK_ACCEL_VISIBLE);
    }
    for (const Shortcut& also : alsoOn) {
      gtk_widget_add_accelerator(item, "activate", accelerators_, also.key, also.modifiers,
                                 GtkAccelFlags{});
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    return item;
  }

  // A check item; toggled(active) follows each change the user makes.
  GtkWidget* check(const std::string& label, bool active, std::function<void(bool)> toggled) {
    GtkWidget* item = gtk_check_menu_item_new_with_label(label.c_str());
    // Set before the handler is connected: GTK emits "toggled" for changes made by code too, and
    // the starting state must not call back.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), active);
    connect(item, "toggled", [toggled = std::move(toggled)](GtkWidget* item) {
      toggled(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
    }).release();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    return item;
  }
  // An item made elsewhere, appended to the open menu.
  void add(GtkWidget* item) { gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item); }
  GtkWidget* menu() const { return menu_; }

  void separator() { gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new()); }

 private:
  GtkAccelGroup* accelerators_;
  GtkWidget* menu_ = nullptr;
};

// A menu title from a name, its first letter the mnemonic; a "_" in the name stays a letter.
std::string mnemonicOf(const std::string& name) {
  std::string title = "_";
  // GTK draws "__" as one underscore, so "My_App" becomes "_My__App" and reads My_App with the M
  // marked. Going byte by byte suits UTF-8, whose multi-byte characters never contain the "_"
  // byte.
  for (const char c : name) title += c == '_' ? std::string("__") : std::string(1, c);
  return title;
}

void showAbout(GtkWindow* parent, const ShellContext& shell) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(about, shell.name.c_str());
  gtk_about_dialog_set_comments(about, kv::text::tr(shell.description.c_str()));
  gtk_about_dialog_set_version(about, shell.version.c_str());
  if (shell.icon) {
    // The dialog takes its own reference to the logo, so the scaled copy is let go here. Both
    // sides become 128 whatever the icon's proportions.
    GObjectPtr<GdkPixbuf> logo(
        gdk_pixbuf_scale_simple(shell.icon.get(), 128, 128, GDK_INTERP_BILINEAR));
    gtk_about_dialog_set_logo(about, logo.get());
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Nothing here keeps a pointer to the dialog: it ends with its response or together with the
  // parent window.
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // Not gtk_dialog_run: a nested main loop would outlive a quit from the tray or a signal.
  connect(dialog, "response", [](GtkWidget* dialog, gint) {
    gtk_widget_destroy(dialog);
  }).release();
  gtk_widget_show(dialog);
}

bool hasState(GtkWindow* window, GdkWindowState state) {
  // The GdkWindow exists only once the window is realized; before that the answer is false. GTK 3
  // has no getter of its own for full screen, hence the look at the native state.
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  return native && (gdk_window_get_state(native) & state);
}

}  // namespace

GtkWidget* buildMenuBar(const MenuBarTarget& target, GtkAccelGroup* accelerators) {
  GtkWidget* bar = gtk_menu_bar_new();
  MenuBuilder menus(accelerators);
  // Copied out of target because the handlers run long after this call, when the reference may no
  // longer be valid.
  GtkWindow* window = target.window;
  WebKitWebView* view = target.view;
  ShellContext* shell = target.shell;
  // Only the pointer is kept, so a command must be a string that lives as long as the menu; the
  // WebKit names and "Delete" are literals.
  auto edit = [view](const char* command) {
    return [view, command] { webkit_web_view_execute_editing_command(view, command); };
  };

  menus.beginMenu(bar, mnemonicOf(shell->name));
  menus.entry(kv::text::tr("About {name}", shell->name),
              [window, shell] { showAbout(window, *shell); });
  menus.separator();
  if (DoNotDisturb* doNotDisturb = shell->doNotDisturb) {
    // Holds the site's alerts back; the unread count still shows.
    menus.check(kv::text::tr("Do Not Disturb"), doNotDisturb->on(),
                [doNotDisturb](bool on) { doNotDisturb->set(on); });
  }
  menus.entry(kv::text::tr("Print…"), [view, window] { openPrintDialog(view, window); },
              {GDK_KEY_p, ctrl});
  // The item needs the menu as well, since it reads its file again whenever that menu is shown.
  menus.add(makeStartAtLoginItem(*shell, menus.menu()));
  menus.entry(kv::text::tr("Sign Out and Clear Data…"), [window, view, loadSite = target.loadSite] {
    confirmSignOut(window, view, loadSite);
  });
  menus.separator();
  menus.entry(kv::text::tr("Quit {name}", shell->name), [shell] { shell->app.quit(); },
              {GDK_KEY_q, ctrl});

  menus.beginMenu(bar, kv::text::tr("_File"));
  // Asks the way the title bar's close button does, so a "delete-event" handler can still keep the
  // window.
  menus.entry(kv::text::tr("Close"), [window] { gtk_window_close(window); }, {GDK_KEY_w, ctrl});

  menus.beginMenu(bar, kv::text::tr("_Edit"));
  menus.entry(kv::text::tr("Undo"), edit(WEBKIT_EDITING_COMMAND_UNDO), {GDK_KEY_z, ctrl});
  menus.entry(kv::text::tr("Redo"), edit(WEBKIT_EDITING_COMMAND_REDO), {GDK_KEY_z, shiftCtrl});
  menus.separator();
  menus.entry(kv::text::tr("Cut"), edit(WEBKIT_EDITING_COMMAND_CUT), {GDK_KEY_x, ctrl});
  menus.entry(kv::text::tr("Copy"), edit(WEBKIT_EDITING_COMMAND_COPY), {GDK_KEY_c, ctrl});
  menus.entry(kv::text::tr("Paste"), edit(WEBKIT_EDITING_COMMAND_PASTE), {GDK_KEY_v, ctrl});
  menus.entry(kv::text::tr("Paste and Match Style"),
              edit(WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT), {GDK_KEY_v, shiftCtrlAlt});
  // No Backspace shortcut: as an accelerator it would swallow the key in every text field.
  menus.entry(kv::text::tr("Delete"), edit("Delete"));
  menus.entry(kv::text::tr("Select All"), edit(WEBKIT_EDITING_COMMAND_SELECT_ALL),
              {GDK_KEY_a, ctrl});
  if (FindBar* find = target.findBar) {
    menus.separator();
    menus.entry(kv::text::tr("Find…"), [find] { find->open(); }, {GDK_KEY_f, ctrl});
    // While the bar is closed, this and Find Previous open it instead of moving to a match.
    menus.entry(kv::text::tr("Find Next"), [find] { find->next(); }, {GDK_KEY_g, ctrl});
    menus.entry(kv::text::tr("Find Previous"), [find] { find->previous(); },
                {GDK_KEY_g, shiftCtrl});
  }
  if (SpellChecking* spelling = target.spelling) {
    menus.separator();
    menus.add(makeSpellingLanguagesItem(*spelling, menus.menu()));
  }

  menus.beginMenu(bar, kv::text::tr("_View"));
  menus.entry(kv::text::tr("Back"), [view] { goBack(view); }, {GDK_KEY_Left, alt});
  menus.entry(kv::text::tr("Forward"), [view] { goForward(view); }, {GDK_KEY_Right, alt});
  menus.entry(kv::text::tr("Reload"), [view] { webkit_web_view_reload(view); }, {GDK_KEY_r, ctrl},
              {{GDK_KEY_F5, none}});
  menus.entry(kv::text::tr("Force Reload"), [view] { webkit_web_view_reload_bypass_cache(view); },
              {GDK_KEY_r, shiftCtrl});
  menus.separator();
  menus.entry(kv::text::tr("Actual Size"), [view] { zoomToActualSize(view); }, {GDK_KEY_0, ctrl},
              {{GDK_KEY_KP_0, ctrl}});
  // On many layouts "+" is Shift and "=", so Ctrl with "=" is accepted too; the keypad's keys have
  // key values of their own and need their own entries.
  menus.entry(kv::text::tr("Zoom In"), [view] { zoomIn(view); }, {GDK_KEY_plus, ctrl},
              {{GDK_KEY_equal, ctrl}, {GDK_KEY_KP_Add, ctrl}});
  menus.entry(kv::text::tr("Zoom Out"), [view] { zoomOut(view); }, {GDK_KEY_minus, ctrl},
              {{GDK_KEY_KP_Subtract, ctrl}});
  menus.separator();
  menus.entry(kv::text::tr("Toggle Full Screen"),
              [window] {
                // Asked at each use rather than remembered, since a page or the window manager can
                // change the state as well.
                if (hasState(window, GDK_WINDOW_STATE_FULLSCREEN)) {
                  gtk_window_unfullscreen(window);
                } else {
                  gtk_window_fullscreen(window);
                }
              },
              {GDK_KEY_F11, GdkModifierType{}});
  if (target.openLiveTv) {
    menus.separator();
    menus.entry(kv::text::tr("Live TV in a Small Window"), target.openLiveTv,
                {GDK_KEY_t, shiftCtrl});
  }

  menus.beginMenu(bar, kv::text::tr("_Window"));
  menus.entry(kv::text::tr("Minimize"), [window] { gtk_window_iconify(window); },
              {GDK_KEY_m, ctrl});
  // Toggles maximizing of the window and has nothing to do with the page zoom in the View menu.
  menus.entry(kv::text::tr("Zoom"), [window] {
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
  });

  menus.beginMenu(bar, kv::text::tr("_Help"));
  // learnMore must be set: unlike openLiveTv it is not tested first, and calling an empty
  // std::function throws.
  menus.entry(kv::text::tr("Learn More"), target.learnMore);
  return bar;
}

}  // namespace kv::desktop::gtk
