/*
 * Builds the demo catalogue from nothing: a new SQLite database and the pictures, videos, 3D
 * packages and HTML pages its rows point to. The constant tables near the top and simple
 * arithmetic on row numbers decide the content, so paths stored in rows can be worked out again
 * when the files are written. SeedCatalogue first plans categories, textures and materials in
 * memory, then inserts the rows inside one InTransaction call, and only then runs the file jobs on
 * worker threads. Some of those jobs read the finished rows back through connections of their own,
 * so the database step has to come first. The helpers before it encode glTF, Base64, HTML and MP4
 * output.
 */
#include "Seed.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include "Database.h"
#include "Image.h"

// POSIX leaves this declaration to the program; glibc has one only under _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace catalog_demo {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives the script that creates the tables. It has no IF NOT EXISTS, so running it on a database
// that already holds these tables fails. The journal mode is set here, ahead of the inserts,
// because SQLite cannot switch to WAL inside a transaction. category_path holds one row per
// ancestor and descendant, the category itself included, and material repeats its category and
// book names as text, so a renamed category or book must be updated there too.
const char* SchemaSql() {
    return R"SQL(
PRAGMA journal_mode=WAL;
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE category(id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL, name TEXT NOT NULL, name_en TEXT,
  sort INTEGER NOT NULL, img_url TEXT);
CREATE TABLE category_path(ancestor INTEGER NOT NULL, descendant INTEGER NOT NULL,
  PRIMARY KEY(ancestor, descendant)) WITHOUT ROWID;
CREATE TABLE material(id INTEGER PRIMARY KEY, one INTEGER NOT NULL, two INTEGER NOT NULL, three INTEGER NOT NULL,
  pattern_number TEXT, sample_name TEXT, sample_name_en TEXT, sample_number TEXT, specifications TEXT,
  guide_price INTEGER NOT NULL, guideprice TEXT, pricerange TEXT, function_desc TEXT, function_desc_en TEXT,
  effect_desc TEXT, effect_desc_en TEXT, book_name TEXT, book_name_en TEXT, book_number TEXT,
  application_area TEXT, matter TEXT, one_name TEXT, two_name TEXT, three_name TEXT, one_name_en TEXT,
  two_name_en TEXT, three_name_en TEXT, imglist TEXT, abbrev_list TEXT, img_url TEXT, original_img_url TEXT,
  material_resource TEXT, model_url TEXT, application_id INTEGER NOT NULL, category_list TEXT,
  category_list_en TEXT, category_list_by_id TEXT);
CREATE INDEX material_three ON material(three);
CREATE TABLE book(id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL, name TEXT, name_en TEXT, number TEXT,
  explain TEXT, explain_en TEXT, type INTEGER, sort INTEGER, is_display INTEGER, cover_img TEXT, matter_img TEXT);
CREATE TABLE book_product(book_id INTEGER NOT NULL, material_id INTEGER NOT NULL, sort INTEGER NOT NULL,
  PRIMARY KEY(book_id, material_id));
CREATE TABLE colour_card(id INTEGER PRIMARY KEY, type INTEGER NOT NULL, two_type INTEGER NOT NULL, name TEXT,
  name_en TEXT, number TEXT, value TEXT, img TEXT, title TEXT, text_html TEXT);
CREATE TABLE trend(id INTEGER PRIMARY KEY, colour_atla_id INTEGER, info_id INTEGER, title TEXT, title_en TEXT,
  link TEXT, link_en TEXT, text_html TEXT, user_name TEXT, create_time TEXT);
CREATE TABLE company(id INTEGER PRIMARY KEY, name TEXT NOT NULL, view_guide INTEGER NOT NULL,
  view_range INTEGER NOT NULL);
CREATE TABLE customer(id INTEGER PRIMARY KEY AUTOINCREMENT, login_name TEXT NOT NULL UNIQUE,
  pwd_hash TEXT NOT NULL, name TEXT, email TEXT, phone TEXT, sex INTEGER NOT NULL DEFAULT 0,
  company_id INTEGER, view_guide INTEGER NOT NULL, view_range INTEGER NOT NULL, f_products TEXT NOT NULL DEFAULT '',
  f_category TEXT NOT NULL DEFAULT '', f_colour TEXT NOT NULL DEFAULT '', f_trend TEXT NOT NULL DEFAULT '',
  demo INTEGER NOT NULL DEFAULT 0);
CREATE TABLE material_store(customer_id INTEGER NOT NULL, material_id INTEGER NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY(customer_id, material_id));
CREATE TABLE colour_store(customer_id INTEGER NOT NULL, card_id INTEGER NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY(customer_id, card_id));
CREATE TABLE info_node(id INTEGER PRIMARY KEY, title TEXT, title_en TEXT, information_type INTEGER,
  content_type INTEGER, language_type INTEGER, node_type INTEGER, link TEXT, link_en TEXT, sort INTEGER);
CREATE TABLE info_text(id INTEGER PRIMARY KEY, node_id INTEGER NOT NULL, language_type INTEGER, name TEXT,
  name_en TEXT, link TEXT, link_en TEXT, sort INTEGER, img TEXT);
CREATE TABLE info_video(id INTEGER PRIMARY KEY, node_id INTEGER NOT NULL, name TEXT, name_en TEXT, link TEXT,
  link_en TEXT, img TEXT, sort INTEGER);
CREATE TABLE template(id INTEGER PRIMARY KEY, name TEXT, name_en TEXT, type INTEGER, type_name TEXT,
  type_name_en TEXT, model_name TEXT, model_url TEXT, android_url TEXT, ios_url TEXT, img_url TEXT,
  img_list TEXT, accessory_list TEXT, android_img_list TEXT, android_accessory_list TEXT, ios_img_list TEXT,
  ios_accessory_list TEXT);
)SQL";
}

namespace {

// One row of the fixed category tree. A parent of 0 marks a root, and the walk up the tree in
// SeedCatalogue stops there.
struct Cat {
    int id;
    int parent;
    const char* name;
    const char* en;  // nullptr: no English name
    int family;      // -1: no surface family (tile drawn as an emblem)
};

// The cast lets a Family enumerator share the int field with -1, which stands for no family.
#define F(x) static_cast<int>(Family::x)
// Ids must be unique, and each nonzero parent must be the id of another row, or the path building
// in SeedCatalogue throws. A parent need not stand before its children. The order of the rows does
// matter: it becomes the sort column, so moving a row moves the category in the stored order.
const Cat kCategories[] = {
    {1, 0, "数字花纹", "Digital patterns", -1},
    {12, 0, "数字样品", "Digital samples", -1},
    {46, 0, "数字色彩", "Digital colours", -1},
    {56, 0, "企业信息", "Company information", -1},
    {57, 0, "收藏", "Collections", -1},
    {58, 0, "搜索", "Search", -1},
    {59, 0, "3D数字样品", "3D samples", -1},
    // Pattern types.
    {2, 1, "几何纹", "Geometric", F(Stripes)},
    {3, 2, "条纹", "Stripes", F(Stripes)},
    {4, 2, "格纹", "Checks", F(Checks)},
    {5, 2, "波点", "Dots", F(Dots)},
    {6, 2, "菱格", "Diamonds", F(Diamonds)},
    {7, 2, "几何拼接", "Geometric tiles", F(Tiles)},
    {8, 1, "花卉纹", "Florals", F(FloralLarge)},
    {9, 8, "大花", "Large florals", F(FloralLarge)},
    {10, 8, "碎花", "Ditsy florals", F(FloralSmall)},
    {11, 1, "肌理纹", "Texture prints", F(WoodPrint)},
    {13, 11, "仿木纹", "Wood prints", F(WoodPrint)},
    {14, 11, "仿石纹", "Stone prints", F(StonePrint)},
    {15, 11, "仿皮纹", "Leather prints", F(LeatherPrint)},
    {16, 11, "迷彩", nullptr, F(Camo)},
    // Samples by appearance effect.
    {17, 12, "外观效果", "Appearance effect", F(Oak)},
    {18, 17, "木纹", "Wood", F(Oak)},
    {60, 18, "橡木", "Oak", F(Oak)},
    {61, 18, "胡桃木", "Walnut", F(Walnut)},
    {62, 18, "枫木", "Maple", F(Maple)},
    {19, 17, "石材", "Stone", F(Marble)},
    {63, 19, "大理石", "Marble", F(Marble)},
    {64, 19, "花岗岩", "Granite", F(Granite)},
    {65, 19, "板岩", "Slate", F(Slate)},
    {20, 17, "皮革", "Leather", F(Pebble)},
    {66, 20, "荔枝纹", "Pebble grain", F(Pebble)},
    {67, 20, "纳帕", "Nappa", F(Nappa)},
    {21, 17, "织物", "Woven fabric", F(Linen)},
    {68, 21, "亚麻", "Linen", F(Linen)},
    {69, 21, "斜纹", "Twill", F(Twill)},
    {22, 17, "水磨石", "Terrazzo", F(Terrazzo)},
    {23, 17, "金属", "Metal", F(Brushed)},
    {70, 23, "拉丝", "Brushed", F(Brushed)},
    {71, 23, "镜面", nullptr, F(Mirror)},
    {24, 17, "亮面", "Gloss", F(Gloss)},
    {25, 17, "哑光", "Matt", F(Matt)},
    {26, 17, "珠光", "Pearlescent", F(Pearl)},
    {27, 17, "浮雕", nullptr, F(Emboss)},
    // Application fields; 29 is a group of fields.
    {28, 12, "应用领域", "Application fields", F(Nappa)},
    {29, 28, "交通出行", "Mobility", F(Pebble)},
    {30, 29, "汽车内饰", "Car interiors", F(Pebble)},
    {31, 29, "轨道交通", "Rail", F(Twill)},
    {32, 29, "航空座椅", "Aviation seating", F(Nappa)},
    {33, 29, "游艇", "Yachts", F(Oak)},
    {34, 28, "家居软装", "Home furnishing", F(Linen)},
    {35, 28, "鞋类", "Footwear", F(Pebble)},
    {36, 28, "箱包", "Bags", F(LeatherPrint)},
    {37, 28, "服装", "Apparel", F(Checks)},
    {38, 28, "建筑装饰", "Architecture", F(Marble)},
    {39, 28, "电子产品", "Electronics", F(Brushed)},
    {40, 28, "医疗", "Healthcare", F(Matt)},
    {41, 28, "户外", nullptr, F(Camo)},
    {42, 28, "酒店", "Hospitality", F(Walnut)},
    {43, 28, "办公", "Office", F(Twill)},
    {44, 28, "儿童用品", "Children", F(Dots)},
    {45, 28, "运动", "Sports", F(Gloss)},
    // Colour cards.
    {47, 46, "标准色卡", "Standard colour cards", -1},
    {49, 47, "红色系", "Reds", -1},
    {50, 47, "蓝色系", "Blues", -1},
    {51, 47, "中性色", "Neutrals", -1},
    {48, 46, "材质色卡", "Material colour cards", -1},
    {52, 48, "木色", "Wood tones", -1},
    {53, 48, "石色", "Stone tones", -1},
    {54, 48, "金属色", nullptr, -1},
    {55, 46, "流行趋势", "Trends", -1},
};
#undef F

// Samples are dealt out over these categories in turn. Each one listed here, as in kPatternLeaves,
// needs a real family in kCategories, because its number is cast straight to Family to render the
// textures.
const int kSampleLeaves[] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 22, 70, 71, 24, 25, 26, 27};
const int kPatternLeaves[] = {3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 16};
// The inserts and the cover job index this table with % 16, so its length and that literal have to
// change together.
const int kFields[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
// Samples take ids 1 to 300. kPatternBase has to stay at or above this number, or pattern ids
// would run into sample ids in the same table.
constexpr int kSamples = 300;
constexpr int kPatterns = 200;
constexpr int kPatternBase = 400;  // pattern ids are 401 ...
constexpr int kBooks = 40;
constexpr int kBookBase = 200;  // book ids are 201 ...
// Must equal 6 groups of 25. The group is computed as i / 25 and indexes tables with six rows, so
// a card number 151 would read past their end.
constexpr int kColourCards = 150;
// With 17 sample leaves and 11 pattern leaves this gives 56 rendered textures for 500 materials;
// the rest of the variety comes from recolouring.
constexpr int kTexturesPerLeaf = 2;

// A Chinese text and its English counterpart, used for series, colour card names and trend titles.
struct Pair {
    const char* zh;
    const char* en;
};
// Twelve series names. The users take an index % 12, so a change in length has to be carried into
// those expressions.
const Pair kSeries[] = {{"晨曦", "Dawn"},      {"远山", "Far Hills"},   {"流云", "Drifting Cloud"},
                        {"松涛", "Pine Wave"}, {"溪石", "Brook Stone"}, {"琥珀", "Amber"},
                        {"星河", "Galaxy"},    {"暮色", "Dusk"},        {"青岚", "Blue Haze"},
                        {"秋实", "Autumn"},    {"雪原", "Snowfield"},   {"赤陶", "Terracotta"}};

// Texts and price basis shared by materials of similar surfaces. The unit is appended to the
// printed prices, so it belongs with basePrice: the amount is per metre or per square metre,
// depending on the group.
struct FamilyText {
    const char* matter;
    const char* function;
    const char* functionEn;
    const char* effect;
    const char* effectEn;
    int basePrice;
    const char* unit;
};

// Groups families that can share one description. A family without a case of its own, such as
// Dots, Camo or Gloss, takes the coated fabric text of the default branch, so a new Family value
// still gets a complete record.
FamilyText TextFor(Family f) {
    switch (f) {
        case Family::Oak:
        case Family::Walnut:
        case Family::Maple:
        case Family::WoodPrint:
            return {"PVC 装饰膜 80%，无纺基材 20%",
                    "耐磨、防潮、易清洁",
                    "Abrasion resistant, moisture proof, easy to clean",
                    "自然木纹肌理，触感温润",
                    "Natural wood grain with a warm touch",
                    88,
                    "元/米"};
        case Family::Marble:
        case Family::Granite:
        case Family::Slate:
        case Family::StonePrint:
            return {"石英粉 60%，树脂 40%",
                    "耐刮擦、耐高温、抗污",
                    "Scratch and heat resistant, stain proof",
                    "石材纹理逼真，光泽细腻",
                    "Lifelike stone veining with a fine lustre",
                    168,
                    "元/平方米"};
        case Family::Pebble:
        case Family::Nappa:
        case Family::LeatherPrint:
        case Family::Emboss:
            return {"PU 65%，超纤基布 35%",
                    "耐磨、阻燃、抗菌",
                    "Abrasion resistant, flame retardant, antibacterial",
                    "皮纹饱满，手感柔软",
                    "Full grain with a soft hand",
                    128,
                    "元/米"};
        case Family::Linen:
        case Family::Twill:
        case Family::Checks:
            return {"涤纶 70%，亚麻 30%",
                    "防污、抗起球、可水洗",
                    "Stain repellent, pill resistant, washable",
                    "织纹清晰，质朴自然",
                    "Clear weave with a natural look",
                    58,
                    "元/米"};
        case Family::Terrazzo:
            return {"水泥基 70%，彩色骨料 30%",
                    "耐磨、防滑、易维护",
                    "Hard wearing, slip resistant, low maintenance",
                    "彩色骨料点缀，经典复古",
                    "Coloured chips in a classic retro look",
                    198,
                    "元/平方米"};
        case Family::Brushed:
        case Family::Mirror:
            return {"铝合金 90%，保护涂层 10%",
                    "抗氧化、耐腐蚀",
                    "Oxidation and corrosion resistant",
                    "金属光泽，现代简约",
                    "Metallic sheen with a modern look",
                    258,
                    "元/平方米"};
        default:
            return {"TPU 涂层 40%，涤纶基布 60%",
                    "耐候、抗紫外线、易清洁",
                    "Weather and UV resistant, easy to clean",
                    "色彩饱满，表面细腻",
                    "Rich colour with a fine surface",
                    98,
                    "元/米"};
    }
}

// Binds values to the next parameters of a statement, in order.
struct Binder {
    // Held by reference, so the statement has to outlive the Binder. The Binder itself is made
    // anew for each row, which puts the position back to the first parameter.
    Statement& s;
    // SQLite numbers parameters from 1, not 0.
    int next = 1;
    template <typename T>
    Binder& operator()(const T& v) {
        // The position moves on with each call, so the order of the calls is the only link between
        // a value and its column. Returning the Binder allows chains such as B(m.id)(one)(two).
        s.Bind(next++, v);
        return *this;
    }
    // A missing value still has to use up its position; leaving the call out would shift the
    // values after it by one column.
    Binder& Null() {
        s.BindNull(next++);
        return *this;
    }
};

// The plan for one material, made before the database is written. The insert loop and the texture
// jobs both read it, which keeps the stored paths and the written files in step.
struct Material {
    int id;
    bool pattern;
    int leaf;
    int texture;  // index into the texture pool
    // Either 2 or 3. The texture job keeps three views, so a larger number would need more zoom
    // levels there.
    int pictures;
    // Settings handed to Recolour, which let materials on the same texture look different.
    double hue, sat, bright;
    // Site paths with a leading slash. detailBase has no extension, because picture numbers are
    // added to it, and resource is empty for a material without a 3D package.
    std::string listPath, detailBase, resource;
};

// A category together with its way down from the root. The pointer refers to an element of
// kCategories, which lives as long as the program.
struct CategoryInfo {
    const Cat* cat;
    std::vector<int> path;  // root first, the category last
};

// Widens with zeros on the left and does not cut longer numbers: Pad(7, 4) gives "0007", while
// Pad(12345, 4) gives "12345".
std::string Pad(int v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The stream does not create directories, so the missing ones are made first; existing ones
    // are no error.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Throwing here lets the worker loop record the failure, and SeedCatalogue reports the first
    // one as its error.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Turns three bytes into four characters of six bits each and pads the last group with "=". For
// "Ma" the two bytes form 0x4D6100, whose six-bit parts 19, 22 and 4 give "TWE=".
std::string Base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // Adding to i, rather than subtracting from in.size(), keeps the unsigned comparison right for
    // inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        // Each char goes through uint8_t first. Where char is signed, a byte such as 0xFF would
        // otherwise widen to a negative number and spoil the bits of its neighbours.
        const uint32_t v = (static_cast<uint8_t>(in[i]) << 16) |
                           (static_cast<uint8_t>(in[i + 1]) << 8) | static_cast<uint8_t>(in[i + 2]);
        out += t[v >> 18], out += t[(v >> 12) & 63], out += t[(v >> 6) & 63], out += t[v & 63];
    }
    // At most one of the two branches runs: one byte left gives two characters and "==", two bytes
    // give three characters and "=". An input length divisible by three needs neither.
    if (i + 1 == in.size()) {
        const uint32_t v = static_cast<uint8_t>(in[i]) << 16;
        out += t[v >> 18], out += t[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        const uint32_t v =
            (static_cast<uint8_t>(in[i]) << 16) | (static_cast<uint8_t>(in[i + 1]) << 8);
        out += t[v >> 18], out += t[(v >> 12) & 63], out += t[(v >> 6) & 63], out += '=';
    }
    return out;
}

// A glTF 2.0 document (embedded buffers) with a root node "ball" whose parts are named so that
// a material package applies to the parts whose names hold "Mat".
std::string ModelPackage(int shape) {
    // Working arrays for the part being built. The shape functions append to them, and addPart
    // empties them before each part, so indices start again from 0 for each mesh.
    std::vector<float> pos, nrm, uv;
    std::vector<uint16_t> idx;
    json nodes = json::array(), meshes = json::array(), accessors = json::array(),
         views = json::array();
    // The parts share one binary buffer, and each view finds its data by byte offset.
    std::string buffer;
    // Runs the shape function, then adds four views, four accessors, a mesh and a node. The views
    // and accessors go in a fixed order (position, normal, texture coordinate, index), because the
    // mesh refers to them by counting on from the first.
    auto addPart = [&](const std::string& name, auto&& build) {
        pos.clear(), nrm.clear(), uv.clear(), idx.clear();
        build();
        const size_t base = buffer.size();
        // Pads after the data, so the next offset is a multiple of 4, as glTF needs for float
        // data. An odd number of 16-bit indices would otherwise leave the next part's positions
        // misaligned. The padding is not counted in a view's byteLength.
        auto append = [&](const void* data, size_t bytes) {
            buffer.append(static_cast<const char*>(data), bytes);
            while (buffer.size() % 4) buffer.push_back('\0');
        };
        const size_t vcount = pos.size() / 3;
        // glTF requires the bounds of a position accessor. The starting values lie far outside the
        // small shapes built here, so the first vertex replaces them.
        float mn[3] = {1e9f, 1e9f, 1e9f}, mx[3] = {-1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i < vcount; ++i)
            for (int k = 0; k < 3; ++k)
                mn[k] = std::min(mn[k], pos[i * 3 + k]), mx[k] = std::max(mx[k], pos[i * 3 + k]);
        // Taken before the four views are added, so it is the number of the first of them.
        const int v0 = static_cast<int>(views.size());
        // The offset has to be read before append makes the buffer longer.
        size_t off = buffer.size();
        append(pos.data(), pos.size() * 4);
        // 34962 is the glTF target for vertex data; the index view below uses 34963.
        views.push_back({{"buffer", 0},
                         {"byteOffset", off},
                         {"byteLength", pos.size() * 4},
                         {"target", 34962}});
        off = buffer.size();
        append(nrm.data(), nrm.size() * 4);
        views.push_back({{"buffer", 0},
                         {"byteOffset", off},
                         {"byteLength", nrm.size() * 4},
                         {"target", 34962}});
        off = buffer.size();
        append(uv.data(), uv.size() * 4);
        views.push_back(
            {{"buffer", 0}, {"byteOffset", off}, {"byteLength", uv.size() * 4}, {"target", 34962}});
        off = buffer.size();
        append(idx.data(), idx.size() * 2);
        views.push_back({{"buffer", 0},
                         {"byteOffset", off},
                         {"byteLength", idx.size() * 2},
                         {"target", 34963}});
        (void)base;
        // Read before the accessors are added: the position gets a0, the normal a0 + 1, the
        // texture coordinate a0 + 2 and the indices a0 + 3. The component types 5126 and 5123 are
        // float and unsigned short, matching the element sizes 4 and 2 used above.
        const int a0 = static_cast<int>(accessors.size());
        accessors.push_back({{"bufferView", v0},
                             {"componentType", 5126},
                             {"count", vcount},
                             {"type", "VEC3"},
                             {"min", {mn[0], mn[1], mn[2]}},
                             {"max", {mx[0], mx[1], mx[2]}}});
        accessors.push_back(
            {{"bufferView", v0 + 1}, {"componentType", 5126}, {"count", vcount}, {"type", "VEC3"}});
        accessors.push_back(
            {{"bufferView", v0 + 2}, {"componentType", 5126}, {"count", vcount}, {"type", "VEC2"}});
        accessors.push_back({{"bufferView", v0 + 3},
                             {"componentType", 5123},
                             {"count", idx.size()},
                             {"type", "SCALAR"}});
        // Material 0 is the single "Default" material that the finished document declares.
        meshes.push_back(
            {{"name", name},
             {"primitives",
              {{{"attributes", {{"POSITION", a0}, {"NORMAL", a0 + 1}, {"TEXCOORD_0", a0 + 2}}},
                {"indices", a0 + 3},
                {"material", 0}}}}});
        // The mesh was added just before, so its index is the size less one.
        nodes.push_back({{"name", name}, {"mesh", meshes.size() - 1}});
    };
    // An ellipsoid with radii (rx, ry, rz) centred at (cx, cy, cz).
    auto ellipsoid = [&](float rx, float ry, float rz, float cx, float cy, float cz) {
        // Gives 25 * 33 = 825 vertices, well inside what a 16-bit index can address.
        const int rings = 24, segs = 32;
        // Both loops include their end value. The column at s = segs lies on the same points as s
        // = 0 but has its own texture coordinate, so the picture does not run backwards across the
        // seam.
        for (int r = 0; r <= rings; ++r) {
            const double th = M_PI * r / rings;
            for (int s = 0; s <= segs; ++s) {
                const double ph = 2 * M_PI * s / segs;
                const double x = std::sin(th) * std::cos(ph), y = std::cos(th),
                             z = std::sin(th) * std::sin(ph);
                pos.insert(pos.end(),
                           {static_cast<float>(cx + rx * x), static_cast<float>(cy + ry * y),
                            static_cast<float>(cz + rz * z)});
                // On a stretched sphere the normal is not the direction from the centre: each
                // coordinate is divided by its radius and the result is brought back to length 1.
                // The radii passed in must not be 0.
                double nx = x / rx, ny = y / ry, nz = z / rz;
                const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
                nrm.insert(nrm.end(), {static_cast<float>(nx / l), static_cast<float>(ny / l),
                                       static_cast<float>(nz / l)});
                // The first coordinate runs from 0 to 2, so the picture goes round the shape
                // twice; this relies on the repeat wrapping set in MaterialPackage.
                uv.insert(uv.end(),
                          {static_cast<float>(s) / segs * 2, static_cast<float>(r) / rings});
            }
        }
        // The end values are left out here, because a cell also uses the next row and column. A
        // row has 33 vertices, so the first cell has a = 0 and b = 33 and gives the triangles (0,
        // 33, 1) and (1, 33, 34).
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segs; ++s) {
                const uint16_t a = static_cast<uint16_t>(r * (segs + 1) + s),
                               b = static_cast<uint16_t>(a + segs + 1);
                idx.insert(idx.end(),
                           {a, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), b,
                            static_cast<uint16_t>(b + 1)});
            }
    };
    // Takes full edge lengths and a centre. Each face gets four vertices of its own, 24 in total,
    // since shared corners could not carry a separate flat normal for each face.
    auto box = [&](float sx, float sy, float sz, float cx, float cy, float cz) {
        const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int f = 0; f < 6; ++f) {
            const float* d = n[f];
            // Picks a direction lying in the face: the z axis for the two x faces and the x axis
            // for the others.
            float a[3] = {std::fabs(d[0]) > 0 ? 0.f : 1.f, 0, std::fabs(d[0]) > 0 ? 1.f : 0.f};
            if (std::fabs(d[1]) > 0) a[0] = 1, a[2] = 0;
            // The cross product of d and a, the second direction in the face. For the top face, d
            // = (0, 1, 0) and a = (1, 0, 0) give b = (0, 0, -1).
            float b[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2],
                          d[0] * a[1] - d[1] * a[0]};
            // The vertices of earlier faces are already in pos, so this face's indices count from
            // here.
            const uint16_t start = static_cast<uint16_t>(pos.size() / 3);
            for (int k = 0; k < 4; ++k) {
                // Walks round the face through (-1, -1), (1, -1), (1, 1) and (-1, 1). The two
                // triangles below depend on this order, which is counter-clockwise seen from
                // outside.
                const float su = (k == 1 || k == 2) ? 1.f : -1.f, sv = (k >= 2) ? 1.f : -1.f;
                const float px = d[0] + a[0] * su + b[0] * sv, py = d[1] + a[1] * su + b[1] * sv,
                            pz = d[2] + a[2] * su + b[2] * sv;
                // The corner lies on a cube from -1 to 1, hence the half edge length as its scale.
                pos.insert(pos.end(), {cx + px * sx / 2, cy + py * sy / 2, cz + pz * sz / 2});
                nrm.insert(nrm.end(), {d[0], d[1], d[2]});
                uv.insert(uv.end(), {(su + 1) / 2, (sv + 1) / 2});
            }
            idx.insert(idx.end(),
                       {start, static_cast<uint16_t>(start + 1), static_cast<uint16_t>(start + 2),
                        start, static_cast<uint16_t>(start + 2), static_cast<uint16_t>(start + 3)});
        }
    };
    // The part names are part of the result: only names holding "Mat" take a material package, so
    // "Sole" and "Frame" keep the default grey. Shape 2, used for the chair and the car seat, goes
    // through the default branch.
    switch (shape) {
        case 0:  // boot: shaft and foot covered by the material, a plain sole
            addPart("MatShaft", [&] { ellipsoid(0.28f, 0.55f, 0.26f, -0.15f, 0.55f, 0); });
            addPart("MatFoot", [&] { ellipsoid(0.62f, 0.22f, 0.28f, 0.2f, 0.1f, 0); });
            addPart("Sole", [&] { box(1.3f, 0.08f, 0.6f, 0.15f, -0.1f, 0); });
            break;
        case 1:  // sofa
            addPart("MatSeat", [&] { box(1.6f, 0.3f, 0.8f, 0, 0.25f, 0); });
            addPart("MatBack", [&] { box(1.6f, 0.7f, 0.2f, 0, 0.6f, -0.35f); });
            addPart("MatArmLeft", [&] { box(0.2f, 0.5f, 0.8f, -0.85f, 0.35f, 0); });
            addPart("MatArmRight", [&] { box(0.2f, 0.5f, 0.8f, 0.85f, 0.35f, 0); });
            break;
        default:  // seat
            addPart("MatCushion", [&] { box(0.6f, 0.15f, 0.6f, 0, 0.4f, 0); });
            addPart("MatBackrest", [&] { ellipsoid(0.3f, 0.45f, 0.08f, 0, 0.9f, -0.28f); });
            addPart("Frame", [&] { box(0.08f, 0.4f, 0.08f, 0, 0.15f, 0); });
            break;
    }
    // The parts are listed before the root joins the same array; otherwise the root would name
    // itself as its own child.
    json children = json::array();
    for (size_t i = 0; i < nodes.size(); ++i) children.push_back(i);
    nodes.push_back({{"name", "ball"}, {"children", children}});
    // Doubled braces matter here: nlohmann::json reads a list of string and value pairs as an
    // object, so one more pair of braces makes an array that holds that object. The scene points
    // to the last node, which is "ball", and the binary data sits in the document as a data URI,
    // so the package is a single file.
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "catalog-demo"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", {nodes.size() - 1}}}}},
                {"nodes", nodes},
                {"meshes", meshes},
                {"materials",
                 {{{"name", "Default"},
                   {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.8, 0.8, 1.0}}}}}}},
                {"accessors", accessors},
                {"bufferViews", views},
                {"buffers",
                 {{{"byteLength", buffer.size()},
                   {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}}}};
    return doc.dump();
}

// A glTF 2.0 document holding one material "Mat" whose base colour is the given JPEG.
std::string MaterialPackage(const std::string& jpeg, double roughness, double metallic) {
    // The material reaches its picture in steps: baseColorTexture names texture 0, which names
    // image 0 and sampler 0. There are no nodes or meshes; the document only carries the material.
    // Wrap mode 10497 means repeat, needed because the ellipsoids use texture coordinates above 1.
    json doc = {
        {"asset", {{"version", "2.0"}, {"generator", "catalog-demo"}}},
        {"materials",
         {{{"name", "Mat"},
           {"pbrMetallicRoughness",
            {{"baseColorTexture", {{"index", 0}}},
             {"roughnessFactor", roughness},
             {"metallicFactor", metallic}}}}}},
        {"textures", {{{"source", 0}, {"sampler", 0}}}},
        {"samplers",
         {{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}}},
        {"images",
         {{{"uri", "data:image/jpeg;base64," + Base64(jpeg)}, {"mimeType", "image/jpeg"}}}}};
    return doc.dump();
}

// Puts together a self-contained page with its style inside. The english flag only sets the lang
// attribute, so the caller has to pass text in the matching language. An empty picture path leaves
// the image out.
std::string HtmlPage(const std::string& title, const std::vector<std::string>& paragraphs,
                     const std::string& picture, bool english) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"" + std::string(english ? "en" : "zh-CN") +
        "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
        "content=\"width=device-width\">\n"
        "<title>" +
        title +
        "</title>\n<style>body{font-family:sans-serif;margin:0;color:#333;background:#faf8f5}"
        "header{background:#2f3b4a;color:#fff;padding:24px 32px}main{padding:16px "
        "32px;max-width:860px}"
        "img{max-width:100%;border-radius:6px}p{line-height:1.7}</style>\n</"
        "head>\n<body>\n<header><h1>" +
        title + "</h1></header>\n<main>\n";
    if (!picture.empty()) html += "<img src=\"" + picture + "\" alt=\"\">\n";
    for (const auto& p : paragraphs) html += "<p>" + p + "</p>\n";
    html += "</main>\n</body>\n</html>\n";
    return html;
}

// Looks through the directories of PATH in order and returns the full path of the first executable
// match, or an empty string when there is none. The result is later handed to posix_spawn, which
// does no search of its own.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The last directory has no colon after it, so end becomes the string's length and the next
    // start lies one past it, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry, as in "/bin::/usr/bin", is skipped, where a shell would take it for the
        // current directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Encodes frames (a slow pan over a surface picture) into an MP4 with ffmpeg, no shell involved.
bool WriteVideo(const std::string& ffmpeg, const fs::path& out, const Image& surface, int seconds,
                std::string& error) {
    // The surface has to be larger than this window in both directions, since the pan below moves
    // inside it.
    const int w = 480, h = 270, fps = 25;
    int pipefd[2];
    if (pipe(pipefd) != 0) {
        error = "pipe failed";
        return false;
    }
    // ffmpeg does not create the directory of its output file.
    fs::create_directories(out.parent_path());
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string outPath = out.string();
    // Raw frames carry no header, so pixel format, size and rate must stand before -i, where
    // ffmpeg applies them to the input. The second -pix_fmt comes after it and so sets the output
    // format. The input "-" is standard input, and -threads 1 keeps one encoder from spreading
    // over the cores that other jobs are using.
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-loglevel",         "error",   "-y",
        "-f",   "rawvideo",     "-pix_fmt",          "rgb24",   "-s",
        size,   "-r",           std::to_string(fps), "-i",      "-",
        "-an",  "-c:v",         "libx264",           "-preset", "veryfast",
        "-crf", "28",           "-pix_fmt",          "yuv420p", "-threads",
        "1",    "-movflags",    "+faststart",        outPath};
    // Holds pointers into the strings of args, so args must not change until the process has been
    // started. The list has to end with a null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child only: the pipe's read end becomes its standard input.
    posix_spawn_file_actions_adddup2(&actions, pipefd[0], 0);
    // A pipe reports the end of its data only when no write end is left open, so the child must
    // not keep its own copy.
    posix_spawn_file_actions_addclose(&actions, pipefd[1]);
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Throws away what ffmpeg prints to standard output; errors still go to the inherited stderr.
    // If /dev/null could not be opened, standard output is inherited as well.
    if (devnull >= 0) posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    pid_t pid = 0;
    // Returns the error number itself, or 0, and does not report through errno.
    const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent only writes. With its own copy of the read end open, writing on after ffmpeg has
    // ended would fill the pipe and then block.
    close(pipefd[0]);
    if (devnull >= 0) close(devnull);
    // No child exists in this case, so there is nothing to wait for; only the write end is left to
    // close.
    if (rc != 0) {
        close(pipefd[1]);
        error = "cannot start ffmpeg";
        return false;
    }
    // A broken pipe must not kill the server: writes report EPIPE instead.
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 3);
    bool ok = true;
    const int frames = seconds * fps;
    for (int f = 0; f < frames && ok; ++f) {
        // Runs from 0 to just below 1. Three seconds make 75 frames, so the last one has t = 74 /
        // 75.
        const double t = static_cast<double>(f) / frames;
        // Moves the window evenly to the right. For a surface 768 wide there are 768 - 480 - 1 =
        // 287 pixels of room, and the last frame starts at 283.
        const int ox = static_cast<int>(t * (surface.width - w - 1));
        // The cosine eases the vertical move at both ends and keeps it between 0.1 and 0.9 of the
        // room. For a surface 768 high that room is 497 pixels, so the window goes from row 49 to
        // row 447.
        const int oy =
            static_cast<int>((0.5 - 0.4 * std::cos(t * M_PI)) * (surface.height - h - 1));
        for (int y = 0; y < h; ++y) {
            const uint8_t* src =
                &surface.rgb[(static_cast<size_t>(oy + y) * surface.width + ox) * 3];
            // Fades in over the first eighth and out over the last. The first frame is black,
            // frame 5 has 5 / 75 * 8 = 0.53 of its brightness, and the middle is unchanged.
            const double fade = std::min(1.0, std::min(t, 1 - t) * 8);
            for (int x = 0; x < w * 3; ++x)
                frame[static_cast<size_t>(y) * w * 3 + x] = static_cast<uint8_t>(src[x] * fade);
        }
        size_t done = 0;
        // A frame has 388800 bytes and write may accept only a part of them, so the loop carries
        // on from where the last call stopped.
        while (done < frame.size()) {
            const ssize_t n = write(pipefd[1], frame.data() + done, frame.size() - done);
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    // Has to come before waitpid: ffmpeg reads until the pipe is closed, so waiting first would
    // leave both processes waiting for each other.
    close(pipefd[1]);
    int status = 0;
    // Also reached after a failed write, so the ended child is collected in that case too.
    waitpid(pid, &status, 0);
    // Success needs three things: the frames were written in full, the process ended by itself,
    // and its exit code was 0.
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed";
        return false;
    }
    return true;
}

}  // namespace

// Fills a new database at dbPath and the file tree below filesDir. Standard exceptions from the
// work are caught and returned in result.error, with ok left unset. Files written before a failure
// stay where they are. The log function may be called from a worker thread, under a lock shared by
// the workers. At least one worker runs, even if threads is 0 or negative.
SeedResult SeedCatalogue(const std::string& dbPath, const std::string& filesDir,
                         const std::string& demoPasswordHash, int threads,
                         const std::function<void(const std::string&)>& log) {
    SeedResult result;
    const fs::path root(filesDir);
    try {
        std::map<int, CategoryInfo> cats;
        // The map is filled completely before the paths are built, so a category can refer to a
        // parent that stands later in the table.
        for (const auto& c : kCategories) cats[c.id] = {&c, {}};
        for (auto& [id, info] : cats) {
            int cur = id;
            while (cur != 0) {
                // Walking up and inserting at the front leaves the root first: category 60 goes
                // through 18, 17 and 12 and ends with the path 12, 17, 18, 60.
                info.path.insert(info.path.begin(), cur);
                // at() throws for a parent that is not in the table. A circle of parents would
                // keep this loop running for ever.
                cur = cats.at(cur).cat->parent;
            }
        }
        auto nameOf = [&](int id) { return std::string(cats.at(id).cat->name); };
        // Can return nullptr, so callers building a std::string have to test it first and choose
        // their own replacement text.
        auto enOf = [&](int id) -> const char* { return cats.at(id).cat->en; };

        // Texture pool: kTexturesPerLeaf per leaf, samples first.
        struct Texture {
            // One rendered surface and what is made from it. The materials list holds positions in
            // the materials vector, not material ids.
            Family family;
            uint64_t seed;
            int leaf;
            std::vector<int> materials;
            std::vector<int> tiles;  // categories whose tile picture comes from this texture
        };
        std::vector<Texture> pool;
        std::map<int, int> firstTextureOfLeaf;
        auto addLeafTextures = [&](int leaf) {
            // The textures of a leaf lie next to each other, so storing the first position is
            // enough; the second is found by adding 1.
            firstTextureOfLeaf[leaf] = static_cast<int>(pool.size());
            for (int k = 0; k < kTexturesPerLeaf; ++k)
                pool.push_back({static_cast<Family>(cats.at(leaf).cat->family),
                                static_cast<uint64_t>(leaf * 31 + k),
                                leaf,
                                {},
                                {}});
        };
        // Leaf 60 gets textures 0 and 1, leaf 61 gets 2 and 3, and so on; the first pattern leaf
        // starts at 17 * 2 = 34.
        for (int leaf : kSampleLeaves) addLeafTextures(leaf);
        for (int leaf : kPatternLeaves) addLeafTextures(leaf);

        // Materials.
        std::vector<Material> materials;
        // One running number covers both kinds. From 300 on the materials are patterns and n
        // starts again at 0, so i = 300 becomes id 401.
        for (int i = 0; i < kSamples + kPatterns; ++i) {
            const bool pattern = i >= kSamples;
            const int n = pattern ? i - kSamples : i;
            Material m;
            m.pattern = pattern;
            m.id = pattern ? kPatternBase + 1 + n : n + 1;
            const auto& leaves =
                pattern ? std::vector<int>(std::begin(kPatternLeaves), std::end(kPatternLeaves))
                        : std::vector<int>(std::begin(kSampleLeaves), std::end(kSampleLeaves));
            // Goes round the leaves and changes the texture after each full round. Sample n = 20
            // gets 20 % 17 = 3, leaf 63, and in round 20 / 17 = 1 it uses that leaf's second
            // texture.
            m.leaf = leaves[static_cast<size_t>(n) % leaves.size()];
            m.texture = firstTextureOfLeaf[m.leaf] +
                        (n / static_cast<int>(leaves.size())) % kTexturesPerLeaf;
            m.pictures = 2 + (m.id % 2);
            const int step = n / static_cast<int>(leaves.size());
            const Family fam = pool[m.texture].family;
            const bool natural = fam == Family::Oak || fam == Family::Walnut ||
                                 fam == Family::Maple || fam == Family::Marble ||
                                 fam == Family::Granite || fam == Family::Slate;
            // Wood and stone samples shift by at most 12 either way, so they still look natural,
            // while the others step round the colour circle by 47 (round 8 gives 376 % 360 = 16).
            // The cycles of 5, 3 and 4 repeat together only after 60 rounds, far more than there
            // are, so no two materials of a leaf share the same settings.
            m.hue = natural ? ((step % 5) - 2) * 6.0 : (step * 47 % 360);
            m.sat = natural ? 0.85 + (step % 3) * 0.1 : 0.8 + (step % 4) * 0.12;
            m.bright = 0.85 + (step % 4) * 0.07;
            const std::string code = (pattern ? "P" : "S") + Pad(m.id, 4);
            // Patterns whose id ends in 0 get a PNG list picture, so both formats occur. The file
            // job takes the format from the extension stored here.
            const bool png = pattern && m.id % 10 == 0;
            m.listPath = std::string(pattern ? "/Image/pattern/list/" : "/Image/sample/list/") +
                         code + (png ? ".png" : ".jpg");
            m.detailBase = std::string(pattern ? "/Image/pattern/" : "/Image/sample/") + code;
            // Gives a 3D package to samples 1, 5, 9 and so on and to patterns ending in 3: 75 + 20
            // = 95 materials. The templates below pick from these.
            if ((!pattern && m.id % 4 == 1) || (pattern && m.id % 10 == 3))
                m.resource = "/Package/material/" + code + ".txt";
            // Has to come before the push_back, while the size is still the position this material
            // is about to take.
            pool[m.texture].materials.push_back(static_cast<int>(materials.size()));
            materials.push_back(m);
        }
        // Category tiles from the first texture below each category that has a family.
        std::vector<int> emblemTiles;
        // Looks for the first leaf whose path contains the category, samples before patterns; the
        // test on leaf keeps the first find. Category 17 thus takes its tile from leaf 60 and
        // category 2 from leaf 3.
        for (const auto& c : kCategories) {
            int leaf = 0;
            for (int l : kSampleLeaves)
                if (!leaf)
                    for (int p : cats.at(l).path)
                        if (p == c.id) leaf = l;
            for (int l : kPatternLeaves)
                if (!leaf)
                    for (int p : cats.at(l).path)
                        if (p == c.id) leaf = l;
            // Roots get an emblem even when leaves lie below them. So do the application fields:
            // they have a family, but no leaf of either list stands below them.
            if (leaf && c.parent != 0)
                pool[firstTextureOfLeaf[leaf]].tiles.push_back(c.id);
            else
                emblemTiles.push_back(c.id);
        }
        // The tile jobs build the same name without the leading slash, so both places have to
        // change together.
        auto tilePath = [](int id) { return "/Image/category/C" + Pad(id, 3) + ".png"; };

        // ------------------------------------------------------------ database
        fs::create_directories(fs::path(dbPath).parent_path());
        Connection db(dbPath);
        // Stands outside the transaction because the script changes the journal mode.
        db.ExecScript(SchemaSql());
        InTransaction(db, [&] {
            auto& insCat = db.Prepare(
                "INSERT INTO category(id,parent_id,name,name_en,sort,img_url) VALUES(?,?,?,?,?,?)");
            int sort = 0;
            for (const auto& c : kCategories) {
                // SQLite refuses new values on a statement that has run and was not reset, hence
                // the Reset at the top of the row loops.
                insCat.Reset();
                insCat.Bind(1, c.id)
                    .Bind(2, c.parent)
                    .Bind(3, c.name)
                    .Bind(4, c.en)
                    .Bind(5, ++sort)
                    .Bind(6, tilePath(c.id));
                insCat.Run();
            }
            auto& insPath =
                db.Prepare("INSERT INTO category_path(ancestor,descendant) VALUES(?,?)");
            // Category 60 gets the rows (12, 60), (17, 60), (18, 60) and (60, 60). Because of the
            // last one, a lookup by ancestor finds the category itself along with what lies below
            // it.
            for (const auto& [id, info] : cats)
                for (int a : info.path) {
                    insPath.Reset();
                    insPath.Bind(1, a).Bind(2, id);
                    insPath.Run();
                }

            // Books: fields in turn.
            struct Book {
                int id, field;
                std::string name, nameEn, number;
                std::vector<int> products;
            };
            std::vector<Book> books;
            for (int b = 0; b < kBooks; ++b) {
                Book bk;
                bk.id = kBookBase + 1 + b;
                // Forty books over 16 fields give the first eight fields three books each and the
                // others two.
                bk.field = kFields[b % 16];
                // 5 and 12 have no common factor, so the books go through all twelve series before
                // one comes back: 0, 5, 10, 3 and so on.
                const Pair& s = kSeries[(b * 5) % 12];
                bk.name = nameOf(bk.field) + " · " + s.zh + "系列样本册";
                // An empty English name marks a book without one and is stored as NULL further
                // down. "Field" stands in for the one application field that has no English name.
                bk.nameEn = b % 7 == 3 ? ""
                                       : std::string(enOf(bk.field) ? enOf(bk.field) : "Field") +
                                             " " + s.en + " sample book";
                bk.number = "SB" + Pad(bk.id, 4);
                books.push_back(bk);
            }
            std::map<int, std::vector<int>> booksOfField;
            for (size_t b = 0; b < books.size(); ++b)
                booksOfField[books[b].field].push_back(static_cast<int>(b));
            // Counts how many samples each field has handed out so far; a field seen for the first
            // time starts at 0.
            std::map<int, int> fieldTurn;

            // 37 columns, filled by position through the Binder. A new column needs its question
            // mark and a B call at the same place in the order below.
            auto& insMat = db.Prepare(
                "INSERT INTO "
                "material(id,one,two,three,pattern_number,sample_name,sample_name_en,sample_number,"
                "specifications,"
                "guide_price,guideprice,pricerange,function_desc,function_desc_en,effect_desc,"
                "effect_desc_en,book_name,"
                "book_name_en,book_number,application_area,matter,one_name,two_name,three_name,one_"
                "name_en,two_name_en,"
                "three_name_en,imglist,abbrev_list,img_url,original_img_url,material_resource,"
                "model_url,application_id,"
                "category_list,category_list_en,category_list_by_id) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?"
                ")");
            for (size_t i = 0; i < materials.size(); ++i) {
                const Material& m = materials[i];
                const auto& path = cats.at(m.leaf).path;  // root, first level, ..., leaf
                // Only three levels have columns of their own. For a deeper leaf the middle is
                // left out: leaf 60 gives 12, 17 and 60, and category 18 appears only in the
                // category lists.
                const int one = path[0], two = path[1], three = m.leaf;
                // Gets back the number within the kind from the id: 21 becomes 20, and 401 becomes
                // 0.
                const int n = m.pattern ? m.id - kPatternBase - 1 : m.id - 1;
                const Pair& series = kSeries[(n / 3) % 12];
                // Stepping by 3 still reaches all 16 fields, but in a different order from the
                // samples.
                const int field = m.pattern ? kFields[(n * 3) % 16] : kFields[n % 16];
                const FamilyText text = TextFor(pool[m.texture].family);
                // Adds 0 to 119 to the base price. Sample 21 is marble with n = 20, so 168 + 740 %
                // 120 = 188.
                const int price = text.basePrice + (n * 37) % 120;
                // The remainder keeps the number at two digits. Sample 21 is called "星河大理石 20".
                std::string name = std::string(series.zh) + nameOf(m.leaf) + " " + Pad(n % 100, 2);
                std::string nameEn;
                // Ids that leave 4 when divided by 9 get no English name, so the catalogue also
                // holds records with a NULL there.
                if (m.id % 9 != 4)
                    nameEn = std::string(series.en) + " " +
                             (enOf(m.leaf) ? enOf(m.leaf) : "Texture") + " " + Pad(n % 100, 2);
                std::string imglist;
                for (int p = 0; p < m.pictures; ++p) {
                    if (p) imglist += ",";
                    // The first picture has no number and the next ones end in _1 and _2. The
                    // texture job builds the same names.
                    imglist += m.detailBase + (p ? "_" + std::to_string(p) : "") + ".jpg";
                }
                std::string catList, catListEn, catIds;
                // Starts at 1 to leave out the root. The three lists stay equally long and in the
                // same order, so entries at the same position belong together.
                for (size_t k = 1; k < path.size(); ++k) {
                    if (k > 1) catList += ",", catListEn += ",", catIds += ",";
                    catList += nameOf(path[k]);
                    // Without an English name the Chinese one is used with "No Data" added, so the
                    // English list does not lose an entry.
                    catListEn += enOf(path[k]) ? enOf(path[k]) : nameOf(path[k]) + "No Data";
                    catIds += std::to_string(path[k]);
                }
                std::string bookName, bookNameEn, bookNumber;
                // Only samples are put into books.
                if (!m.pattern && booksOfField.count(field)) {
                    const auto& list = booksOfField[field];
                    // A reference, because the product has to be noted in the book itself. The
                    // samples of field 30 (n = 0, 16, 32) go to books 201, 217 and 233, and n = 48
                    // returns to 201.
                    Book& bk = books[static_cast<size_t>(
                        list[static_cast<size_t>(fieldTurn[field]++) % list.size()])];
                    bk.products.push_back(m.id);
                    bookName = bk.name, bookNameEn = bk.nameEn, bookNumber = bk.number;
                }
                insMat.Reset();
                Binder B{insMat};
                B(m.id)(one)(two)(three);
                // Patterns read "HW0401"; samples also carry their leaf, as in "YP63-0021".
                B(m.pattern ? "HW" + Pad(m.id, 4)
                            : "YP" + std::to_string(three) + "-" + Pad(m.id, 4));
                B(name);
                if (nameEn.empty())
                    B.Null();
                else
                    B(nameEn);
                // Five digits here but four in the file names, so a sample number cannot be used
                // to build a picture path.
                B((m.pattern ? "P" : "S") + Pad(m.id, 5));
                B(std::string("幅宽 ") + (m.id % 2 ? "1.37" : "1.45") + " m，厚度 " +
                  std::to_string(8 + m.id % 7) + "×0.1 mm，卷长 30 m");
                B(price);
                B(std::to_string(price) + text.unit);
                // Whole-number division sets the range around the price: 188 gives 188 - 23 = 165
                // and 188 + 31 = 219.
                B(std::to_string(price - price / 8) + "-" + std::to_string(price + price / 6) +
                  text.unit);
                B(text.function)(text.functionEn)(text.effect)(text.effectEn);
                // The three book columns are filled or left NULL together; the NULLs keep the
                // later values in their places.
                if (bookName.empty())
                    B.Null(), B.Null(), B.Null();
                else {
                    B(bookName);
                    if (bookNameEn.empty())
                        B.Null();
                    else
                        B(bookNameEn);
                    B(bookNumber);
                }
                // The second field always differs from the first: for samples the two are 5 apart,
                // and for patterns 3n and n + 5 would have to agree modulo 16, which an even 2n
                // cannot do.
                B(nameOf(field) + "、" + nameOf(kFields[(n + 5) % 16]));
                B(text.matter);
                B(nameOf(one))(nameOf(two))(nameOf(three));
                B(enOf(one))(enOf(two))(enOf(three));
                // The list picture serves both as thumbnail list and as main picture; the last
                // value is the first full-size picture.
                B(imglist)(m.listPath)(m.listPath)(m.detailBase + ".jpg");
                // Materials with a package all name the same boot model, which is written below by
                // the job for the model packages.
                if (m.resource.empty())
                    B.Null(), B.Null();
                else
                    B(m.resource)("/Image/mat/女中靴_01.txt");
                B(field)(catList)(catListEn)(catIds);
                insMat.Run();
            }
            auto& insBook = db.Prepare(
                "INSERT INTO "
                "book(id,parent_id,name,name_en,number,explain,explain_en,type,sort,is_display,"
                "cover_img,"
                "matter_img) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
            auto& insProd =
                db.Prepare("INSERT INTO book_product(book_id,material_id,sort) VALUES(?,?,?)");
            for (size_t b = 0; b < books.size(); ++b) {
                const Book& bk = books[b];
                insBook.Reset();
                insBook.Bind(1, bk.id).Bind(2, bk.field).Bind(3, bk.name);
                if (bk.nameEn.empty())
                    insBook.BindNull(4);
                else
                    insBook.Bind(4, bk.nameEn);
                insBook.Bind(5, bk.number);
                insBook.Bind(
                    6, "本册收录适用于" + nameOf(bk.field) + "的精选样品，兼顾耐用性与美观。");
                insBook.Bind(7, std::string("Selected samples for ") +
                                    (enOf(bk.field) ? enOf(bk.field) : "this field") +
                                    ", balancing durability and looks.");
                insBook.Bind(8, 1 + static_cast<int>(b % 2))
                    .Bind(9, static_cast<int>(b) + 1)
                    .Bind(10, 1);
                insBook.Bind(11, "/Image/book/cover/B" + Pad(bk.id, 3) + ".jpg");
                insBook.Bind(12, "/Image/book/matter/B" + Pad(bk.id, 3) + ".jpg");
                insBook.Run();
                int s = 0;
                // The products were noted in the order of the material loop, so sort follows
                // ascending ids within a book.
                for (int mid : bk.products) {
                    insProd.Reset();
                    insProd.Bind(1, bk.id).Bind(2, mid).Bind(3, ++s);
                    insProd.Run();
                }
            }

            // Colour cards.
            static const Pair kCardNames[6][5] = {{{"胭脂红", "Rouge"},
                                                   {"珊瑚", "Coral"},
                                                   {"朱砂", "Cinnabar"},
                                                   {"酒红", "Burgundy"},
                                                   {"玫瑰", "Rose"}},
                                                  {{"海军蓝", "Navy"},
                                                   {"天青", "Celadon blue"},
                                                   {"靛蓝", "Indigo"},
                                                   {"雾蓝", "Mist blue"},
                                                   {"孔雀蓝", "Peacock"}},
                                                  {{"象牙白", "Ivory"},
                                                   {"燕麦", "Oatmeal"},
                                                   {"石墨灰", "Graphite"},
                                                   {"暖灰", "Warm grey"},
                                                   {"炭黑", "Charcoal"}},
                                                  {{"原木", "Natural wood"},
                                                   {"柚木", "Teak"},
                                                   {"烟熏橡木", "Smoked oak"},
                                                   {"樱桃木", "Cherry"},
                                                   {"乌木", "Ebony"}},
                                                  {{"汉白玉", "White jade"},
                                                   {"砂岩", "Sandstone"},
                                                   {"青石", "Bluestone"},
                                                   {"洞石", "Travertine"},
                                                   {"玄武岩", "Basalt"}},
                                                  {{"香槟金", "Champagne"},
                                                   {"玫瑰金", "Rose gold"},
                                                   {"钛银", "Titanium"},
                                                   {"古铜", "Bronze"},
                                                   {"枪灰", "Gunmetal"}}};
            // Hue ranges in degrees, one row for each group; the rows here, in kSat, in kVal and
            // in kCardNames have to stay in the order of the second types 49 to 54. The reds start
            // at -20 so that the range can pass through 0.
            static const double kHue[6][2] = {{-20, 20}, {190, 240}, {30, 50},
                                              {20, 40},  {25, 45},   {30, 50}};
            static const double kSat[6][2] = {{0.55, 0.85}, {0.45, 0.8}, {0.02, 0.12},
                                              {0.35, 0.6},  {0.05, 0.2}, {0.1, 0.45}};
            static const double kVal[6][2] = {{0.45, 0.85}, {0.3, 0.8},  {0.2, 0.95},
                                              {0.3, 0.75},  {0.45, 0.9}, {0.45, 0.85}};
            auto& insCard = db.Prepare(
                "INSERT INTO "
                "colour_card(id,type,two_type,name,name_en,number,value,img,title,text_html) "
                "VALUES(?,?,?,?,?,?,?,?,?,?)");
            for (int i = 0; i < kColourCards; ++i) {
                const int id = i + 1;
                const int group = i / 25;  // 0..5 → two types 49..54
                const int twoType = 49 + group;
                // Matches the category tree, where 49 to 51 lie below 47 and 52 to 54 below 48.
                const int type = group < 3 ? 47 : 48;
                const int k = i % 25;
                // Goes from 0 for the first card of a group to 1 for the last.
                const double t = k / 24.0;
                // Hue sweeps its range 3.7 times and saturation 2.3 times over a group, while
                // brightness only falls, so neighbouring cards differ. Adding 360 before the
                // remainder makes a negative hue positive: card 1 has -20 + 360 = 340.
                const double hue =
                    std::fmod(kHue[group][0] +
                                  (kHue[group][1] - kHue[group][0]) * std::fmod(t * 3.7, 1.0) + 360,
                              360);
                const double sat =
                    kSat[group][0] + (kSat[group][1] - kSat[group][0]) * std::fmod(t * 2.3, 1.0);
                const double val = kVal[group][0] + (kVal[group][1] - kVal[group][0]) * (1 - t);
                // HSV to RGB.
                const double cc = val * sat, hp = hue / 60.0,
                             x = cc * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
                double r = 0, g = 0, b = 0;
                // Each branch covers 60 degrees of the colour circle. Card 1 has hp = 5.67 and
                // takes the last one, with red as the strongest channel and blue second.
                if (hp < 1)
                    r = cc, g = x;
                else if (hp < 2)
                    r = x, g = cc;
                else if (hp < 3)
                    g = cc, b = x;
                else if (hp < 4)
                    g = x, b = cc;
                else if (hp < 5)
                    r = x, b = cc;
                else
                    r = cc, b = x;
                // Added to all three channels, so that the strongest one ends up equal to val.
                // Card 1 (340, 0.55, 0.85) becomes "#D86189".
                const double mm = val - cc;
                // Seven characters and the closing zero. The brightness stays below 1, so no
                // channel needs more than two hex digits.
                char hex[8];
                std::snprintf(hex, sizeof hex, "#%02X%02X%02X", static_cast<int>((r + mm) * 255),
                              static_cast<int>((g + mm) * 255), static_cast<int>((b + mm) * 255));
                // A group has five names for 25 cards; the number added to the name keeps them
                // apart.
                const Pair& nm = kCardNames[group][k % 5];
                const std::string name = std::string(nm.zh) + " " + Pad(k + 1, 2);
                // These three rules leave gaps on purpose-made rows: card 11 has no name in either
                // language, card 2 has no English name and card 6 has no colour value.
                const bool noName = id % 11 == 0;
                const bool noEnglish = id % 5 == 2;
                const bool pictureOnly = id % 6 == 0;
                insCard.Reset();
                insCard.Bind(1, id).Bind(2, type).Bind(3, twoType);
                if (noName)
                    insCard.BindNull(4), insCard.BindNull(5);
                else {
                    insCard.Bind(4, name);
                    if (noEnglish)
                        insCard.BindNull(5);
                    else
                        insCard.Bind(5, std::string(nm.en) + " " + Pad(k + 1, 2));
                }
                insCard.Bind(6, "CC" + std::to_string(twoType) + "-" + Pad(k + 1, 3));
                // A NULL value tells the picture job to render a texture for this card in place of
                // a plain swatch.
                if (pictureOnly)
                    insCard.BindNull(7);
                else
                    insCard.Bind(7, std::string(hex));
                // Ids ending in 7 are PNG files. The trend pages repeat this rule to find their
                // picture, so the two have to agree.
                insCard.Bind(8, "/Image/colour/C" + Pad(id, 3) + (id % 10 == 7 ? ".png" : ".jpg"));
                // The title is filled even for a card without a name, from its number, as in "色卡
                // 011".
                insCard.Bind(9, noName ? std::string("色卡 ") + Pad(id, 3) : name);
                insCard.Bind(10, "<p>" + std::string(noName ? "色卡" : nm.zh) + "，色值 " + hex +
                                     "，适用于" + nameOf(kFields[id % 16]) + "。</p>");
                insCard.Run();
            }

            // Trends.
            static const Pair kTrendTitles[] = {
                {"2025 春夏色彩趋势", "Spring/Summer 2025 colour trends"},
                {"自然木色的回归", "The return of natural wood tones"},
                {"大理石纹理新演绎", "Marble veining reinterpreted"},
                {"可持续材料的设计语言", "The design language of sustainable materials"},
                {"汽车内饰的触感革命", "A tactile revolution in car interiors"},
                {"水磨石的复古风潮", "The terrazzo revival"},
                {"金属质感与极简空间", "Metallic finishes in minimal spaces"},
                {"2025 秋冬流行色", "Autumn/Winter 2025 colours"},
                {"织物肌理的温度", "The warmth of woven textures"},
                {"珠光效果在电子产品中的应用", "Pearlescent finishes in electronics"},
                {"儿童空间的安全色彩", "Safe colours for children's spaces"},
                {"户外材料的耐候设计", "Weatherproof design for outdoor materials"}};
            auto& insTrend = db.Prepare(
                "INSERT INTO "
                "trend(id,colour_atla_id,info_id,title,title_en,link,link_en,text_html,user_name,"
                "create_time) "
                "VALUES(?,?,?,?,?,?,?,?,?,?)");
            for (int i = 0; i < 12; ++i) {
                insTrend.Reset();
                // The linked card is 1 + i * 13, so the trends use cards 1, 14, 27 and so on up to
                // 144, all of which exist.
                insTrend.Bind(1, i + 1)
                    .Bind(2, 1 + (i * 13) % kColourCards)
                    .Bind(3, 9)
                    .Bind(4, kTrendTitles[i].zh);
                // One trend has no English title; its English page then uses the Chinese title
                // with "No Data" added.
                if (i == 6)
                    insTrend.BindNull(5);
                else
                    insTrend.Bind(5, kTrendTitles[i].en);
                insTrend.Bind(6, "/Page/trend/T" + Pad(i + 1, 2) + ".html")
                    .Bind(7, "/Page/trend/T" + Pad(i + 1, 2) + "en.html");
                insTrend.Bind(8, std::string("<p>") + kTrendTitles[i].zh + "</p>");
                insTrend.Bind(9, i % 2 ? "设计研究中心" : "色彩实验室");
                // The month goes up with each trend and the day runs from 3 to 25 in steps of 2,
                // so the text is a valid day in each month.
                insTrend.Bind(10,
                              "2025-" + Pad(1 + i % 12, 2) + "-" + Pad(3 + i * 2, 2) + " 10:00:00");
                insTrend.Run();
            }

            // Companies (two share one name).
            static const struct {
                const char* name;
                int guide, range;
            } kCompanies[] = {{"维多瑞克材料科技有限公司", 1, 1},
                              {"华东贸易有限公司", 1, 0},
                              {"华南家居集团", 1, 1},
                              {"北方汽车内饰有限公司", 0, 1},
                              {"华东贸易有限公司", 0, 0},
                              {"海岸鞋业", 1, 0},
                              {"Studio Nord Design", 1, 1},
                              {"个人设计师", 0, 0}};
            auto& insCompany =
                db.Prepare("INSERT INTO company(id,name,view_guide,view_range) VALUES(?,?,?,?)");
            // The row's position gives the id, so the order matters: the demo accounts below refer
            // to companies 1 and 8.
            for (int i = 0; i < 8; ++i) {
                insCompany.Reset();
                insCompany.Bind(1, i + 1)
                    .Bind(2, kCompanies[i].name)
                    .Bind(3, kCompanies[i].guide)
                    .Bind(4, kCompanies[i].range);
                insCompany.Run();
            }

            // Demo accounts.
            auto& insCustomer = db.Prepare(
                "INSERT INTO "
                "customer(id,login_name,pwd_hash,name,email,phone,sex,company_id,view_guide,view_"
                "range,"
                "f_products,f_category,f_colour,f_trend,demo) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)");
            insCustomer.Bind(1, 1)
                .Bind(2, "demo")
                .Bind(3, demoPasswordHash)
                .Bind(4, "演示用户")
                .Bind(5, "demo@example.com");
            // The price flags are stored with the customer as well as with the company. Here they
            // are set to the values of company 1, and for the guest to those of company 8.
            insCustomer.Bind(6, "13800000000").Bind(7, 1).Bind(8, 1).Bind(9, 1).Bind(10, 1);
            insCustomer.Bind(11, "").Bind(12, "").Bind(13, "").Bind(14, "");
            insCustomer.Run();
            // Has to stand between the two accounts, since the statement has already run once.
            insCustomer.Reset();
            insCustomer.Bind(1, 2)
                .Bind(2, "guest")
                .Bind(3, demoPasswordHash)
                .Bind(4, "访客")
                .Bind(5, "guest@example.com");
            insCustomer.Bind(6, "13900000000").Bind(7, 0).Bind(8, 8).Bind(9, 0).Bind(10, 0);
            // Stored filters are id lists kept as text with commas between the ids.
            insCustomer.Bind(11, "2,18,19")
                .Bind(12, "2,18,19,28,47")
                .Bind(13, "47")
                .Bind(14, "1,2,3,4");
            insCustomer.Run();

            // Company information.
            auto& insNode = db.Prepare(
                "INSERT INTO "
                "info_node(id,title,title_en,information_type,content_type,language_type,node_type,"
                "link,"
                "link_en,sort) VALUES(?,?,?,?,?,?,?,?,?,?)");
            // Only the profile node has a page of its own. The others have no link, since their
            // content is in rows of info_text (nodes 10 and 11) or info_video (nodes 2 and 7).
            static const struct {
                int id;
                const char* t;
                const char* te;
                int type, content, node;
                const char* link;
                const char* linkEn;
            } kNodes[] = {
                {9, "公司简介", "Company profile", 1, 2, 3, "/Page/company/profile.html",
                 "/Page/company/profileen.html"},
                {2, "公司视频", "Company videos", 2, 1, 2, nullptr, nullptr},
                {7, "产品视频", "Product videos", 2, 1, 2, nullptr, nullptr},
                {10, "企业文化", "Corporate culture", 3, 2, 1, nullptr, nullptr},
                {11, "资质荣誉", "Qualifications and honours", 3, 2, 1, nullptr, nullptr}};
            int ns = 0;
            for (const auto& n : kNodes) {
                insNode.Reset();
                insNode.Bind(1, n.id)
                    .Bind(2, n.t)
                    .Bind(3, n.te)
                    .Bind(4, n.type)
                    .Bind(5, n.content)
                    .Bind(6, 0)
                    .Bind(7, n.node);
                insNode.Bind(8, n.link).Bind(9, n.linkEn).Bind(10, ++ns);
                insNode.Run();
            }
            auto& insText = db.Prepare(
                "INSERT INTO "
                "info_text(id,node_id,language_type,name,name_en,link,link_en,sort,img) "
                "VALUES(?,?,?,?,?,?,?,?,?)");
            static const struct {
                int node;
                const char* n;
                const char* ne;
            } kTexts[] = {{10, "我们的使命", "Our mission"},
                          {10, "设计理念", "Design philosophy"},
                          {10, "团队风采", "Our team"},
                          {10, "可持续发展", nullptr},
                          {11, "ISO 9001 质量体系认证", "ISO 9001 certification"},
                          {11, "高新技术企业", "High-tech enterprise"},
                          {11, "绿色产品认证", "Green product certification"},
                          {11, "年度最佳供应商", "Supplier of the year"},
                          {11, "设计创新奖", "Design innovation award"}};
            // One counter gives the id, the sort order and the file number. The picture job counts
            // to 9 by itself, so a new row here needs a higher limit there.
            int ts = 0;
            for (const auto& t : kTexts) {
                ++ts;
                insText.Reset();
                insText.Bind(1, ts).Bind(2, t.node).Bind(3, 0).Bind(4, t.n).Bind(5, t.ne);
                insText.Bind(6, "/Page/company/text" + Pad(ts, 2) + ".html")
                    .Bind(7, "/Page/company/text" + Pad(ts, 2) + "en.html");
                insText.Bind(8, ts).Bind(9, "/Image/company/text" + Pad(ts, 2) + ".jpg");
                insText.Run();
            }
            auto& insVideo = db.Prepare(
                "INSERT INTO info_video(id,node_id,name,name_en,link,link_en,img,sort) "
                "VALUES(?,?,?,?,?,?,?,?)");
            static const struct {
                int node;
                const char* n;
                const char* ne;
            } kVideos[] = {{2, "企业宣传片", "Company film"},
                           {2, "智能工厂", "Our smart factory"},
                           {7, "木纹系列", "Wood collection"},
                           {7, "石材系列", "Stone collection"},
                           {7, "皮革系列", nullptr}};
            // Also the number in the video and poster file names. The video jobs run over five
            // entries, which must match this table in number and order. Both language links name
            // the same file.
            int vs = 0;
            for (const auto& v : kVideos) {
                ++vs;
                insVideo.Reset();
                insVideo.Bind(1, vs).Bind(2, v.node).Bind(3, v.n).Bind(4, v.ne);
                insVideo.Bind(5, "/Video/V" + Pad(vs, 2) + ".mp4")
                    .Bind(6, "/Video/V" + Pad(vs, 2) + ".mp4");
                insVideo.Bind(7, "/Image/video/V" + Pad(vs, 2) + ".jpg").Bind(8, vs);
                insVideo.Run();
            }

            // 3D templates; their material strips use materials that have a package.
            std::vector<const Material*> withResource;
            for (const auto& m : materials)
                if (!m.resource.empty()) withResource.push_back(&m);
            auto& insTpl = db.Prepare(
                "INSERT INTO "
                "template(id,name,name_en,type,type_name,type_name_en,model_name,model_url,android_"
                "url,ios_url,"
                "img_url,img_list,accessory_list,android_img_list,android_accessory_list,ios_img_"
                "list,ios_accessory_list) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            static const struct {
                const char* n;
                const char* ne;
                int type;
                const char* tn;
                const char* tne;
                const char* model;
            } kTpl[] = {
                {"女中靴", "Mid-calf boot", 1, "鞋类", "Footwear", "/Image/mat/女中靴_01.txt"},
                {"休闲短靴", "Ankle boot", 1, "鞋类", "Footwear", "/Package/model/boot02.txt"},
                {"单人沙发", "Armchair", 2, "家具", "Furniture", "/Package/model/sofa01.txt"},
                {"三人沙发", "Three-seat sofa", 2, "家具", "Furniture",
                 "/Package/model/sofa02.txt"},
                {"餐椅", nullptr, 2, "家具", "Furniture", "/Package/model/chair01.txt"},
                {"汽车座椅", "Car seat", 3, "汽车内饰", nullptr, "/Package/model/seat01.txt"}};
            for (int i = 0; i < 6; ++i) {
                std::string imgs, acc;
                for (int k = 0; k < 6; ++k) {
                    const Material* m =
                        withResource[static_cast<size_t>(i * 6 + k) % withResource.size()];
                    // Both lists grow together, so a picture and its package share the same
                    // position.
                    if (k) imgs += ",", acc += ",";
                    imgs += m->listPath;
                    acc += m->resource;
                }
                insTpl.Reset();
                insTpl.Bind(1, i + 1)
                    .Bind(2, kTpl[i].n)
                    .Bind(3, kTpl[i].ne)
                    .Bind(4, kTpl[i].type)
                    .Bind(5, kTpl[i].tn);
                insTpl.Bind(6, kTpl[i].tne)
                    .Bind(7, std::string("model") + Pad(i + 1, 2))
                    .Bind(8, kTpl[i].model);
                insTpl.Bind(9, kTpl[i].model).Bind(10, kTpl[i].model);
                insTpl.Bind(11, "/Image/template/W" + Pad(i + 1, 2) + ".jpg");
                // Columns 12 to 17 are three pairs of picture list and accessory list, for the
                // general, Android and iOS fields, and the pairs get the same content.
                for (int c = 12; c <= 17; c += 2) insTpl.Bind(c, imgs).Bind(c + 1, acc);
                insTpl.Run();
            }
            // Goes in with the same transaction as the data, so the version number belongs to
            // exactly these rows.
            auto& meta = db.Prepare("INSERT INTO meta(key,value) VALUES(?,?)");
            meta.Bind(1, "seed_version").Bind(2, std::to_string(kSeedVersion));
            meta.Run();
        });
        log("catalog-demo: database written");

        // ------------------------------------------------------------ files
        std::vector<std::function<void()>> jobs;
        const std::string ffmpeg = FindProgram("ffmpeg");
        // Atomic because several video jobs may set it at the same time. It starts as true when
        // ffmpeg is missing.
        std::atomic<bool> videosSkipped{ffmpeg.empty()};
        std::mutex logMutex;
        auto jpeg = [](const Image& img) { return EncodeJpeg(img, 86); };

        // Videos first: they take longest.
        static const Family kVideoFamilies[] = {Family::Marble, Family::Brushed, Family::Oak,
                                                Family::Marble, Family::Pebble};
        for (int v = 0; v < 5; ++v) {
            // NOLINTNEXTLINE(performance-inefficient-vector-operation): several loops fill jobs
            jobs.push_back([&, v] {
                Image surface = RenderTexture(kVideoFamilies[v], 900 + v, 768, 1.6);
                // The still picture is written before ffmpeg is looked at, so it exists even when
                // the video is skipped.
                WriteFile(root / ("Image/video/V" + Pad(v + 1, 2) + ".jpg"),
                          jpeg(Downscale(surface, 384)));
                if (ffmpeg.empty()) return;
                std::string error;
                if (!WriteVideo(ffmpeg, root / ("Video/V" + Pad(v + 1, 2) + ".mp4"), surface, 3,
                                error)) {
                    // A failed video is only logged and flagged, not thrown, so the rest of the
                    // seeding can still succeed.
                    videosSkipped = true;
                    std::lock_guard<std::mutex> lock(logMutex);
                    log("catalog-demo: video skipped: " + error);
                }
            });
        }
        // One job per texture, so the costly rendering happens once and the materials on it only
        // recolour the result. No other job writes these materials' files.
        for (size_t t = 0; t < pool.size(); ++t) {
            jobs.push_back([&, t] {
                const Texture& tex = pool[t];
                // One zoom for each picture of a material: normal, then the two numbered views.
                const double zooms[3] = {1.0, 0.4, 2.0};
                Image views[3];
                // Starts at 1 because the category tiles are made from the first view. A third
                // view is rendered only if a material on this texture has three pictures.
                int needed = 1;
                for (int mi : tex.materials)
                    needed = std::max(needed, materials[static_cast<size_t>(mi)].pictures);
                for (int v = 0; v < needed; ++v)
                    views[v] = RenderTexture(tex.family, tex.seed, 1024, zooms[v]);
                for (int mi : tex.materials) {
                    const Material& m = materials[static_cast<size_t>(mi)];
                    std::string listBytes;
                    for (int p = 0; p < m.pictures; ++p) {
                        Image img = Recolour(views[p], m.hue, m.sat, m.bright);
                        // Dropping the leading slash is necessary: joining an absolute path to
                        // root would replace root altogether.
                        WriteFile(root / (m.detailBase.substr(1) +
                                          (p ? "_" + std::to_string(p) : "") + ".jpg"),
                                  jpeg(img));
                        if (p == 0) {
                            Image list = Downscale(img, 512);
                            const bool png =
                                m.listPath.size() > 4 &&
                                m.listPath.compare(m.listPath.size() - 4, 4, ".png") == 0;
                            // Encoded as JPEG even when the list file is a PNG, because the
                            // material package declares its embedded picture as image/jpeg.
                            const std::string lj = jpeg(list);
                            WriteFile(root / m.listPath.substr(1), png ? EncodePng(list) : lj);
                            listBytes = lj;
                        }
                    }
                    // Comes after the picture loop, whose first pass fills listBytes.
                    if (!m.resource.empty()) {
                        const Family f = tex.family;
                        // Only brushed and mirror surfaces count as metal. Gloss and mirror are
                        // smooth at 0.15, the others rough at 0.7, so brushed metal is metallic
                        // but not shiny.
                        const double metallic =
                            (f == Family::Brushed || f == Family::Mirror) ? 1.0 : 0.0;
                        const double rough = f == Family::Gloss || f == Family::Mirror ? 0.15 : 0.7;
                        WriteFile(root / m.resource.substr(1),
                                  MaterialPackage(listBytes, rough, metallic));
                    }
                }
                // Tiles use the texture in its own colours, before any recolouring.
                for (int id : tex.tiles)
                    WriteFile(root / ("Image/category/C" + Pad(id, 3) + ".png"),
                              EncodePng(Downscale(views[0], 256)));
            });
        }
        jobs.push_back([&] {
            for (int id : emblemTiles)
                WriteFile(root / ("Image/category/C" + Pad(id, 3) + ".png"),
                          EncodePng(EmblemTile(id, 256)));
        });
        for (int b = 0; b < kBooks; ++b) {
            jobs.push_back([&, b] {
                // The planned books were local to the transaction, so id and field are worked out
                // again with the same formulas. Field families are cast to Family, so each field
                // needs one in kCategories.
                const int id = kBookBase + 1 + b;
                const Cat& field = *cats.at(kFields[b % 16]).cat;
                Image cover =
                    Recolour(RenderTexture(static_cast<Family>(field.family), 500 + b, 512, 1.2), 0,
                             0.9, 0.95);
                // A darker band with a light rule, like a printed cover.
                for (int y = 380; y < 470; ++y)
                    for (int x = 0; x < 512; ++x)
                        for (int c = 0; c < 3; ++c) {
                            // The index relies on a cover 512 pixels wide. Rows 380 to 469 are
                            // darkened to 35 percent, except for light lines at rows 392 and 458
                            // that stop about 40 pixels short of each edge.
                            uint8_t& px = cover.rgb[(static_cast<size_t>(y) * 512 + x) * 3 + c];
                            px = static_cast<uint8_t>(
                                (y == 392 || y == 458) && x > 40 && x < 472 ? 235 : px * 0.35);
                        }
                WriteFile(root / ("Image/book/cover/B" + Pad(id, 3) + ".jpg"), jpeg(cover));
                WriteFile(
                    root / ("Image/book/matter/B" + Pad(id, 3) + ".jpg"),
                    jpeg(RenderTexture(static_cast<Family>(field.family), 700 + b, 512, 0.35)));
            });
        }
        // Cards are drawn in ten jobs of 15. The first takes ids above 0 and up to 15, the next 16
        // to 30, so no card is left out or drawn twice.
        for (int batch = 0; batch < kColourCards; batch += 15) {
            jobs.push_back([&, batch] {
                // Each job opens its own connection, so no statement is shared between threads.
                Connection rdb(dbPath, true);
                auto& q = rdb.Prepare(
                    "SELECT id, two_type, value, img FROM colour_card WHERE id > ? AND id <= ?");
                q.Bind(1, batch).Bind(2, batch + 15);
                while (q.Step()) {
                    const int id = q.Int(0), two = q.Int(1);
                    const std::string img = q.Text(3);
                    Image pic;
                    if (q.IsNull(2)) {
                        static const Family fam[6] = {Family::Linen,  Family::Twill,
                                                      Family::Matt,   Family::Oak,
                                                      Family::Marble, Family::Brushed};
                        // The second type picks the surface; the table starts at 49, so the stored
                        // types must stay between 49 and 54.
                        pic = RenderTexture(fam[two - 49], 300 + id, 256, 0.6);
                    } else {
                        const std::string v = q.Text(2);
                        // Skips the "#" and reads two hex digits at a time: "#D86189" gives 216,
                        // 97 and 137.
                        const auto r = static_cast<uint8_t>(std::stoi(v.substr(1, 2), nullptr, 16));
                        const auto g = static_cast<uint8_t>(std::stoi(v.substr(3, 2), nullptr, 16));
                        const auto b = static_cast<uint8_t>(std::stoi(v.substr(5, 2), nullptr, 16));
                        pic = Swatch(r, g, b, 256, id);
                    }
                    const bool png = img.compare(img.size() - 4, 4, ".png") == 0;
                    WriteFile(root / img.substr(1), png ? EncodePng(pic) : EncodeJpeg(pic, 90));
                }
            });
        }
        jobs.push_back([&] {
            // Company pictures, template previews, model packages.
            for (int t = 1; t <= 9; ++t)
                WriteFile(
                    root / ("Image/company/text" + Pad(t, 2) + ".jpg"),
                    jpeg(RenderTexture(t % 2 ? Family::Marble : Family::Walnut, 40 + t, 384, 1.0)));
            static const Family tplFam[6] = {Family::Pebble, Family::Nappa, Family::Linen,
                                             Family::Twill,  Family::Oak,   Family::Emboss};
            for (int t = 1; t <= 6; ++t)
                WriteFile(root / ("Image/template/W" + Pad(t, 2) + ".jpg"),
                          jpeg(RenderTexture(tplFam[t - 1], 60 + t, 384, 1.0)));
            // These names have to match the models listed with the templates; the first is also
            // the model that materials with a package refer to.
            WriteFile(root / "Image/mat/女中靴_01.txt", ModelPackage(0));
            WriteFile(root / "Package/model/boot02.txt", ModelPackage(0));
            WriteFile(root / "Package/model/sofa01.txt", ModelPackage(1));
            WriteFile(root / "Package/model/sofa02.txt", ModelPackage(1));
            WriteFile(root / "Package/model/chair01.txt", ModelPackage(2));
            WriteFile(root / "Package/model/seat01.txt", ModelPackage(2));
        });
        jobs.push_back([&] {
            // Pages.
            Connection rdb(dbPath, true);
            WriteFile(
                root / "Page/company/profile.html",
                HtmlPage("公司简介",
                         {"维多瑞克材料科技专注于表面材料的研发与制造，产品涵盖木纹、石材、皮革、织"
                          "物与金属效果。",
                          "我们以数字化样品服务全球客户，让设计师在屏幕上即可比较、收藏与打样。"},
                         "/Image/company/text01.jpg", false));
            WriteFile(root / "Page/company/profileen.html",
                      HtmlPage("Company profile",
                               {"Vintorelk Materials designs and makes surface materials: wood, "
                                "stone, leather, woven and metal effects.",
                                "Our digital samples let designers compare, collect and proof "
                                "materials on screen."},
                               "/Image/company/text01.jpg", true));
            // The pages take their paths from the stored rows, so links and files cannot drift
            // apart.
            auto& q = rdb.Prepare(
                "SELECT id, name, name_en, link, link_en, img FROM info_text ORDER BY id");
            while (q.Step()) {
                const std::string en = q.IsNull(2) ? q.Text(1) + "No Data" : q.Text(2);
                WriteFile(
                    root / q.Text(3).substr(1),
                    HtmlPage(q.Text(1), {q.Text(1) + "：我们坚持品质与创新。"}, q.Text(5), false));
                WriteFile(root / q.Text(4).substr(1),
                          HtmlPage(en, {en + ": quality and innovation."}, q.Text(5), true));
            }
            auto& tq = rdb.Prepare(
                "SELECT title, title_en, link, link_en, colour_atla_id FROM trend ORDER BY id");
            while (tq.Step()) {
                // The card's picture path is built again from its id, with the PNG rule used when
                // the cards were inserted.
                const std::string picture =
                    "/Image/colour/C" + Pad(tq.Int(4), 3) + (tq.Int(4) % 10 == 7 ? ".png" : ".jpg");
                const std::string en = tq.IsNull(1) ? tq.Text(0) + "No Data" : tq.Text(1);
                WriteFile(
                    root / tq.Text(2).substr(1),
                    HtmlPage(tq.Text(0), {tq.Text(0) + "。本季关注自然、温暖与可持续的材料表达。"},
                             picture, false));
                WriteFile(
                    root / tq.Text(3).substr(1),
                    HtmlPage(en,
                             {en + ". This season favours natural, warm and sustainable surfaces."},
                             picture, true));
            }
        });

        // Run the jobs on the worker threads.
        const int workers = std::max(1, threads);
        std::atomic<size_t> next{0};
        std::mutex errorMutex;
        std::string firstError;
        std::vector<std::thread> pool_threads;
        pool_threads.reserve(static_cast<size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            pool_threads.emplace_back([&] {
                while (true) {
                    // Hands each job to exactly one worker without a lock. Jobs start in list
                    // order, which is why the long video jobs were added first.
                    const size_t j = next.fetch_add(1);
                    if (j >= jobs.size()) return;
                    try {
                        // An exception leaving a thread would end the whole program, so it is
                        // caught here. The worker then goes on with the next job, and only the
                        // first message is kept.
                        jobs[j]();
                    } catch (const std::exception& e) {
                        std::lock_guard<std::mutex> lock(errorMutex);
                        if (firstError.empty()) firstError = e.what();
                    }
                }
            });
        }
        // After this no worker is running, so firstError can be read without its lock and the
        // captured variables may go out of scope.
        for (auto& t : pool_threads) t.join();
        // Passes the workers' failure on to the catch below, which turns it into result.error like
        // errors from the database step.
        if (!firstError.empty()) throw std::runtime_error(firstError);
        result.videosSkipped = videosSkipped;
        if (ffmpeg.empty()) log("catalog-demo: ffmpeg not found, videos skipped");
        // Set last, so it is true only when the database and the file jobs finished without an
        // exception. Skipped videos do not prevent it.
        result.ok = true;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace catalog_demo
