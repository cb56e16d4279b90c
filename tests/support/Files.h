/*
 * Loads whole files as bytes, converts bytes to strings and locates sample inputs.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    /* Binary mode keeps line-end bytes unchanged; a file that fails to open gives an empty vector. */
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string bytesAsString(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline std::string samplePath(const std::string& name)
{
    return std::string(TUMBEX_SOURCE_DIR) + "/samples/" + name;
}
