// Module files read as data: the check of a module file against the
// extent its ELF headers give, of its build identity, of the libraries it
// needs and of its twin's build and state, the host's PiPL reader over the file,
// the engine's resource reader over the same file, and the PiPL parser over the bytes themselves,
// and the version information of the file.
#include "FuzzScratch.h"
#include "PiplReader.h"
#include "PluginModule.h"

#include "files/FileDescriptor.h"
#include "files/FileResource.h"
#include "platform/Handles.h"

#include "zktport/Modules.h"
#include "zktport/Version.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zkthost::ParsePipl(data, size);

    const std::string path = fuzz::Home() + "/input.aex";
    fuzz::WriteFile(path, data, size);
    uint64_t held = 0, needed = 0;
    if (zkt_module_file_cut(path.c_str(), &held, &needed) && (held != size || needed <= held))
        std::abort(); // a cut file holds its size and less than its headers give
    zkthost::ModuleProblem(path);
    // The same bytes as the engine a plug-in's run path finds beside it:
    // the check reads what the input says it needs, and follows it.
    const std::string engine = fuzz::Home() + "/libzkt3engine8.so";
    fuzz::WriteFile(engine, data, size);
    zkthost::ModuleProblem(path);
    std::remove(engine.c_str());
    // The same bytes as the 16-bit plug-in's 8-bit twin beside it.
    const std::string twins = fuzz::Home() + "/Lib/ZKT3BitDepthSupport";
    std::filesystem::create_directories(twins);
    fuzz::WriteFile(twins + "/input.ab8", data, size);
    zkthost::ModuleProblem(path);
    zkthost::TwinProblem(path, zkthost::ReadPluginPipl(path), "");
    zkt_module_build_problem(path.c_str(), nullptr, 0);
    std::filesystem::remove(twins + "/input.ab8");
    zkthost::ReadPluginPipl(path);
    FileDescriptor file(path.c_str());
    FileResource resources(file, FileResource::kReadResources);
    const UInt32 pipl = ZKT_FOURCC('P', 'i', 'P', 'L');
    const SInt16 count = resources.Count1Resources(pipl);
    for (SInt16 i = 1; i <= count && i <= 4; ++i)
        if (HandleStruct* h = resources.Get1IndResource(pipl, i)) {
            zkthost::ParsePipl(reinterpret_cast<const unsigned char*>(h->data),
                               size_t(GetHandleStructSize(h)));
            DisposeHandleStruct(h);
        }
    if (const DWORD versionSize = GetFileVersionInfoSizeA(path.c_str(), nullptr)) {
        std::vector<uint8_t> block(versionSize);
        if (GetFileVersionInfoA(path.c_str(), 0, versionSize, block.data())) {
            void* value = nullptr;
            UINT length = 0;
            for (const char* query :
                 {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\FileVersion"})
                VerQueryValueA(block.data(), query, &value, &length);
        }
    }
    return 0;
}
