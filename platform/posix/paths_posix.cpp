// URLs and paths as plain POSIX path text, for the backends whose URLs are file paths.
#include <string_view>

#include "platform/workspace.h"

namespace platform {

Url fileUrlWithPath(const std::string& path) { return Url{path}; }

// As a file URL's "delete the extension, then take the last component": trailing slashes do not
// count ("/x/Foo.app/" is "Foo"), only the last "." starts the extension ("a.b.app" is "a.b"), and
// a name that only starts with "." has no extension (".app" stays ".app"). The root is "/".
std::string lastPathComponentWithoutExtension(const Url& url) {
    std::string_view path = url.path;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string{name};
}

}  // namespace platform
