#include "engine/cmd/file_settings.hpp"

#include <mutex>

#include "doc/text_util.hpp"

namespace engine {

namespace {
struct Guarded {
  std::mutex lock;
  std::string value;
  std::string get() {
    std::lock_guard g(lock);
    return value;
  }
  void set(std::string v) {
    std::lock_guard g(lock);
    value = std::move(v);
  }
};
Guarded& autosave_folder() {
  static Guarded g;
  return g;
}
Guarded& qnew_template() {
  static Guarded g;
  return g;
}
}  // namespace

std::string autosave::save_file_path() { return autosave_folder().get(); }
void autosave::set_save_file_path(std::string_view path) { autosave_folder().set(std::string(path)); }

std::string qnew::template_path() { return qnew_template().get(); }
void qnew::set_template(std::string_view path) {
  const std::string_view t = doc::trim(path);
  qnew_template().set(t == "." ? std::string() : std::string(t));
}

}  // namespace engine
