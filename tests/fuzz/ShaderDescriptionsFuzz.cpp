// Shader description files, and what a material and the renderer arrays
// make of the arguments read.
#include "FuzzScratch.h"

#include "rs3d/RS3dMaterial.h"
#include "rs3d/ShaderInfo.h"

#include "zktport/Alerts.h"

#include <string>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unknown tags raise boxes: nobody reads them here.
    zkt_alert_set_sink([](const char*, const char*, uint32_t, void*) {}, nullptr);
    const std::string path = fuzz::Home() + "/input.sl";
    fuzz::WriteFile(path, data, size);
    ShaderInfo info("user");
    info.ParseShaderFile(path.c_str());
    info.ArgNames();
    info.ArgValues();
    info.ReparseValues();
    info.Dump();
    RS3dMaterial material;
    material.fSurface = info;
    material.UpdateShaderValues();
    const ShaderInfo copy(material.fSurface);
    return copy.ArgCount() < 0;
}
