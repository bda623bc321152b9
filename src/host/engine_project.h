#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvela {

// What the engine is started with. The paths stay relative to the executable's folder;
// the engine resolves them.
struct EngineProject {
    std::u16string assetsPath;
    std::u16string icuDataPath;
    std::u16string applicationLibraryPath;
    std::string entryPoint; // empty: the application's default entry
    std::vector<std::string> entryArguments;
    // The engine's numeric options, in the order of its embedding interface.
    std::array<std::int32_t, 4> engineOptions{};
    std::uint8_t engineOptionFlag = 0;
};

inline constexpr char16_t kEngineDataFolder[] = u"data";
inline constexpr char16_t kEngineAssetsFolder[] = u"assets";
inline constexpr char16_t kEngineIcuDataFile[] = u"icudtl.dat";
inline constexpr char16_t kApplicationLibraryFile[] = u"app.so";

// The project for the folder beside the executable that holds the assets, the ICU data
// and the application library; no entry arguments yet.
EngineProject makeEngineProject(const std::u16string &dataFolder);

} // namespace corvela
