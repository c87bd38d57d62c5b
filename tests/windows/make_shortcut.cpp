// Makes a shortcut in the user's Start menu, as an installer would: make_shortcut NAME TARGET
// [ARGUMENTS] writes "NAME.lnk" into the user's Programs folder, pointing at TARGET, and prints
// its path.
#include <windows.h>
// The shell's headers need windows.h before them.
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    wchar_t* folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Programs, KF_FLAG_CREATE, nullptr, &folder))) return 1;
    const std::wstring path = std::wstring(folder) + L"\\" + argv[1] + L".lnk";
    CoTaskMemFree(folder);
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        return 1;
    }
    link->SetPath(argv[2]);
    if (argc > 3) link->SetArguments(argv[3]);
    IPersistFile* file = nullptr;
    HRESULT saved = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(saved)) {
        saved = file->Save(path.c_str(), TRUE);
        file->Release();
    }
    link->Release();
    if (FAILED(saved)) return 1;
    std::wprintf(L"%ls\n", path.c_str());
    return 0;
}
