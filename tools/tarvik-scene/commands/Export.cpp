// tarvik-scene export FILE OUT.glb|OUT.gltf: the scene as glTF 2.0, for every other 3D tool
// (library/GltfExport.h, library/GltfModel.h say what goes where). A .glb holds its pictures;
// a .gltf has its buffer and pictures written beside it; any other name is a usage error. A
// failed write names the file and leaves no new file. Needs no display.
#include <iostream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/Findings.h"
#include "library/GltfExport.h"

int RunExport(std::span<char* const> args) {
    Arguments arguments(args);
    const std::string scenePath = arguments.TakeOperand("FILE");
    const std::string outPath = arguments.TakeOperand("OUT.glb");
    arguments.ExpectEnd();
    if (!GltfContainerOf(outPath))
        throw UsageError("\"" + outPath + "\" ends neither in .glb nor in .gltf");
    if (const int missing = ReportMissingFile(scenePath.c_str())) return missing;

    const GltfExportOutcome outcome =
        ExportGltf(scenePath, outPath, "tarvik-scene " TARVIK_VERSION);
    if (outcome.loadError) {
        std::cerr << LoadFailureLine(*outcome.loadError) << '\n';
        return 1;
    }
    if (!outcome.writeError.empty()) {
        std::cerr << "tarvik-scene: " << outcome.writeError << "\n";
        return 1;
    }
    return 0;
}
