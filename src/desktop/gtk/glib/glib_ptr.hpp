#pragma once
// Ownership of GLib and GObject resources: every pointer the adapter keeps is one of these,
// so no path (early return, failed step, shutdown) leaks or frees twice.
#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace kv::desktop::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct GVariantUnref {
  void operator()(GVariant* value) const noexcept { g_variant_unref(value); }
};
struct GKeyFileFree {
  void operator()(GKeyFile* file) const noexcept { g_key_file_free(file); }
};
struct GDateTimeUnref {
  void operator()(GDateTime* time) const noexcept { g_date_time_unref(time); }
};

// A full reference to a GObject. Adopts the reference it is given (a "transfer full" result).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes an extra reference, for objects the library hands out "transfer none".
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// A string or block that GLib allocated and the caller must g_free.
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using KeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileFree>;
using GDateTimePtr = std::unique_ptr<GDateTime, GDateTimeUnref>;

// The out-parameter of a GLib call that can fail: pass out() and read message() afterwards.
class GErrorHolder {
 public:
  GError** out() noexcept { return &error_; }
  explicit operator bool() const noexcept { return error_ != nullptr; }
  const GError* get() const noexcept { return error_; }
  std::string message() const { return error_ && error_->message ? error_->message : ""; }
  GErrorHolder() = default;
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;
  ~GErrorHolder() {
    if (error_) g_error_free(error_);
  }

 private:
  GError* error_ = nullptr;
};

// A signal connection, disconnected when this goes away (unless the object is gone first:
// then GLib has dropped the handler already and we must not touch the object).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      if (other.instance_) {
        g_object_remove_weak_pointer(G_OBJECT(other.instance_), &other.instance_);
        instance_ = other.instance_;
        id_ = other.id_;
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
      other.instance_ = nullptr;
      other.id_ = 0;
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  // Leaves the handler connected for the instance's whole life: GLib drops it, and what it
  // holds, with the instance. The handler's id, for a handler that ends itself.
  gulong release() noexcept {
    if (instance_) g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
    instance_ = nullptr;
    return std::exchange(id_, 0);
  }

  void disconnect() noexcept {
    if (instance_) {
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      if (id_ && g_signal_handler_is_connected(instance_, id_))
        g_signal_handler_disconnect(instance_, id_);
    }
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// A source id on the default main context (idle, timeout, unix signal), removed with this.
class SourceId {
 public:
  SourceId() = default;
  explicit SourceId(guint id) : id_(id) {}
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  SourceId& operator=(SourceId&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~SourceId() { reset(); }
  void reset() noexcept {
    if (id_) g_source_remove(id_);
    id_ = 0;
  }
  // Forgets the source without removing it: for a source that ends itself (returns
  // G_SOURCE_REMOVE) while its id is still held here.
  guint release() noexcept { return std::exchange(id_, 0); }
  explicit operator bool() const noexcept { return id_ != 0; }

 private:
  guint id_ = 0;
};

}  // namespace kv::desktop::gtk
