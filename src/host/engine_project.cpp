/*
 * Builds the start-up paths by joining folder and file names with a backslash: "data" gives
 * "data\assets", "data\icudtl.dat" and "data\app.so".
 */
#include "engine_project.h"

namespace corvela {

EngineProject makeEngineProject(const std::u16string &dataFolder) {
    const std::u16string folder = dataFolder + u'\\';
    EngineProject project;
    project.assetsPath = folder + kEngineAssetsFolder;
    project.icuDataPath = folder + kEngineIcuDataFile;
    project.applicationLibraryPath = folder + kApplicationLibraryFile;
    project.engineOptions[3] = 2;
    return project;
}

} // namespace corvela
