// Black-box test of `velorak-level render`: a fixture level in, a PNG of it out.

#include "engine/Texture2D.h"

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

// One element of a level file, as the level makers' editor writes it.
std::string element(const char* id, float px, float py, float sx) {
    return std::string("<dict><key>id</key><string>") + id + "</string><key>px</key><real>" +
           std::to_string(px) + "</real><key>py</key><real>" + std::to_string(py) +
           "</real><key>angle</key><real>0</real><key>sx</key><real>" + std::to_string(sx) +
           "</real><key>sy</key><real>1</real><key>arc_start</key><real>0</real>"
           "<key>arc_end</key><real>0</real></dict>";
}

class VelorakLevelRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("velorak-render-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // A level of one flat ground 2048 units long at height 100, from x = 76 to 2124, with the
    // elements given on top of it.
    std::string writeLevel(const std::string& extra) {
        const std::string level = (m_dir / "level000.plist").string();
        std::ofstream(level) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                "<key>element</key><array>"
                             << element("00001", 1100, 100, 16) << extra
                             << "</array></dict></plist>";
        return level;
    }

    // Exit status of the tool run with `arguments` (already quoted).
    static int run(const std::string& arguments) {
        const std::string command =
            std::string("'") + VELORAK_LEVEL_TOOL + "' " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path m_dir;
};

TEST_F(VelorakLevelRenderTest, DrawsTheWholeLevelIntoAPng) {
    const std::string level = writeLevel("");
    const std::string png = (m_dir / "out.png").string();
    const int status = run("--height 100 render '" + level + "' '" + png + "'");
    if (status == 3) {
        GTEST_SKIP() << "no GL ES 2 context on this machine";
    }
    ASSERT_EQ(status, 0);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // 2048 + 2 × 64 units wide, 100 + 64 high: the picture keeps the level's proportions.
    EXPECT_EQ(bigEndian(bytes, 20), 100u);
    EXPECT_NEAR(double(bigEndian(bytes, 16)), 100.0 * 2176 / 164, 1.0);
}

TEST_F(VelorakLevelRenderTest, ShowsTheBikeAtTheStartAndTheFlagAtTheFinish) {
    const std::string level =
        writeLevel(element("01000", 300, 110, 1) + element("02000", 1900, 110, 1));
    const std::string png = (m_dir / "out.png").string();
    const int status = run("--resources '" + std::string(VELORAK_BINARY_DIR) +
                           "/Resources' --height 200 render '" + level + "' '" + png + "'");
    if (status == 3) {
        GTEST_SKIP() << "no GL ES 2 context on this machine";
    }
    ASSERT_EQ(status, 0);
    const engine::Image picture = engine::Image::load(png);
    ASSERT_FALSE(picture.empty());
    // The picture starts 64 units left of the ground and spans 2176 units.
    const float scale = float(picture.width) / 2176;
    const auto column = [scale](float x) { return int((x - 12) * scale); };
    // Rows above the ground's top edge by more than its grass and road reach.
    const int skyRows = picture.height - int(120 * scale);
    ASSERT_GT(skyRows, 0);
    const std::uint8_t* sky = picture.pixels.data();
    const auto standsAbove = [&](float fromX, float toX) {
        for (int y = 0; y < skyRows; ++y) {
            for (int x = std::max(column(fromX), 0); x < std::min(column(toX), picture.width);
                 ++x) {
                const std::uint8_t* p = &picture.pixels[(std::size_t(y) * picture.width + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(p[c] - sky[c]) > 16) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(standsAbove(200, 400)) << "no bike at the start";
    EXPECT_TRUE(standsAbove(1800, 2000)) << "no flag at the finish";
    EXPECT_FALSE(standsAbove(700, 1500)) << "something above the bare ground";
}

} // namespace
