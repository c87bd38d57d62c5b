// Installed applications on Windows are the Start menu's shortcuts; a shortcut stands as the
// application's bundle: its name is the shortcut's as the shell shows it, its identifier the
// AppUserModelID the shortcut carries, or else the path of the program it starts. A running
// application's executable stands as a bundle of its own, named by its version resource.
//
// Availability: CLSID_ShellLink with IShellLinkW, IPersistFile and IPropertyStore on the link
// need Windows 7 for the property store (the link itself dates from Windows 2000);
// SHGetFileInfoW with SHGFI_DISPLAYNAME and GetFileAttributesW date from Windows 2000.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <propkey.h>
#include <propsys.h>
#include <propvarutil.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/text.h"
#include "platform/windows/apps_windows.h"
#include "platform/windows/com_windows.h"
#include "platform/windows/files_windows.h"
#include "platform/windows/strings_windows.h"
#include "platform/workspace.h"

namespace platform {

struct Bundle {
    std::string name;
    std::string identifier;
};

namespace {

using windows::ComPtr;
using windows::utf8FromWide;
using windows::wideFromUtf8;

bool endsWithInAnyCase(const std::wstring& text, const std::wstring& ending) {
    return text.size() >= ending.size() &&
           _wcsicmp(text.c_str() + text.size() - ending.size(), ending.c_str()) == 0;
}

struct Shortcut {
    std::wstring target;
    std::optional<std::wstring> appId;
};

// The shortcut as it is stored; it is not resolved, which could search the disk or ask the user.
std::optional<Shortcut> readShortcut(const std::wstring& path) {
    if (!windows::comReady()) return std::nullopt;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.putVoid()))) {
        return std::nullopt;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.putVoid())) ||
        FAILED(file->Load(path.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    Shortcut shortcut;
    wchar_t target[MAX_PATH * 4] = {};
    if (SUCCEEDED(link->GetPath(target, MAX_PATH * 4, nullptr, 0))) shortcut.target = target;
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(link->QueryInterface(IID_IPropertyStore, store.putVoid())) && store) {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &value)) && value.vt == VT_LPWSTR &&
            value.pwszVal && *value.pwszVal) {
            shortcut.appId = value.pwszVal;
        }
        PropVariantClear(&value);
    }
    return shortcut;
}

std::string shownName(const std::wstring& path) {
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME) &&
        *info.szDisplayName) {
        return utf8FromWide(info.szDisplayName);
    }
    return lastPathComponentWithoutExtension(Url{utf8FromWide(path)});
}

}  // namespace

namespace windows {

std::optional<std::wstring> shortcutTarget(const std::wstring& path) {
    if (!endsWithInAnyCase(path, L".lnk")) return std::nullopt;
    const std::optional<Shortcut> shortcut = readShortcut(path);
    if (!shortcut || shortcut->target.empty()) return std::nullopt;
    return shortcut->target;
}

}  // namespace windows

BundleRef bundleAtUrl(const Url& url) {
    const std::wstring path = wideFromUtf8(url.path);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return nullptr;
    }
    if (endsWithInAnyCase(path, L".lnk")) {
        const std::optional<Shortcut> shortcut = readShortcut(path);
        if (!shortcut) return nullptr;
        std::string identifier = utf8FromWide(shortcut->appId.value_or(shortcut->target));
        return std::make_shared<Bundle>(Bundle{shownName(path), std::move(identifier)});
    }
    if (endsWithInAnyCase(path, L".exe")) {
        return std::make_shared<Bundle>(Bundle{windows::executableName(path), url.path});
    }
    return nullptr;
}

InfoValue infoValue(const Bundle& bundle, const std::string& key) {
    if (key == "CFBundleDisplayName" && !bundle.name.empty()) return {true, bundle.name};
    return {};
}

std::optional<std::string> bundleIdentifier(const Bundle& bundle) {
    if (bundle.identifier.empty()) return std::nullopt;
    return bundle.identifier;
}

// Identifiers and paths are both compared without regard to case, as Windows compares them;
// the identifier is compared with those of the shortcuts found and never becomes a path.
std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string& bundleId) {
    const std::string wanted = lowerCase(bundleId);
    for (const std::string& folder : windows::startMenuFolders()) {
        const std::optional<std::vector<std::string>> entries = contentsOfDirectory(folder);
        if (!entries) continue;
        for (const std::string& entry : *entries) {
            if (!endsWithInAnyCase(wideFromUtf8(entry), L".lnk")) continue;
            const Url url = fileUrlWithPath(folder + "\\" + entry);
            const BundleRef bundle = bundleAtUrl(url);
            if (bundle && lowerCase(bundle->identifier) == wanted) return url;
        }
    }
    return std::nullopt;
}

// A shortcut may be shown under another name than its file's: a localized one, which the folder's
// desktop.ini gives. Those are the names looked for once the files' own names have not matched.
std::vector<NamedApplication> installedApplicationNames() {
    std::vector<NamedApplication> named;
    for (const std::string& folder : windows::startMenuFolders()) {
        const std::optional<std::vector<std::string>> entries = contentsOfDirectory(folder);
        if (!entries) continue;
        for (const std::string& entry : *entries) {
            const std::wstring path = wideFromUtf8(folder + "\\" + entry);
            if (!endsWithInAnyCase(path, L".lnk")) continue;
            const Url url = fileUrlWithPath(folder + "\\" + entry);
            std::string shown = shownName(path);
            if (shown != lastPathComponentWithoutExtension(url)) {
                named.push_back({std::move(shown), url});
            }
        }
    }
    return named;
}

}  // namespace platform
