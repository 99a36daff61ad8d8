// Black-box test of `velorak-level render`: a fixture level in, a PNG of it out.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

TEST(VelorakLevelRenderTest, DrawsTheWholeLevelIntoAPng) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("velorak-render-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string level = (dir / "level000.plist").string();
    std::ofstream(level)
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>element</key><array>"
           "<dict><key>id</key><string>00001</string><key>px</key><real>1100</real>"
           "<key>py</key><real>100</real><key>angle</key><real>0</real>"
           "<key>sx</key><real>16</real><key>sy</key><real>1</real>"
           "<key>arc_start</key><real>0</real><key>arc_end</key><real>0</real>"
           "</dict></array></dict></plist>";
    const std::string png = (dir / "out.png").string();
    const std::string command = std::string("'") + VELORAK_LEVEL_TOOL + "' --height 100 render '" +
                                level + "' '" + png + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no GL ES 2 context on this machine";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // 2048 + 2 × 64 units wide, 100 + 64 high: the picture keeps the level's proportions.
    EXPECT_EQ(bigEndian(bytes, 20), 100u);
    EXPECT_NEAR(double(bigEndian(bytes, 16)), 100.0 * 2176 / 164, 1.0);
    std::filesystem::remove_all(dir);
}

} // namespace
