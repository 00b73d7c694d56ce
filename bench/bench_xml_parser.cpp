// The TinyXML module against TinyXML alone on the same few-MB imageset description: the module reads
// the file through the provider, checks its nesting, parses and replays every element to a handler.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlhandler.h>
#include <kavo/kavoxmlparser.h>

namespace {

// Counts every element the parser replays and sums their Width attributes, so the parse has a
// result the benchmark must keep.
class Counting_Handler : public kavo::Xml_Handler {
public:
    void element_start(const std::string&, const kavo::Xml_Attributes& attributes) override
    {
        ++elements;
        // For image i, Width is 16 + i % 48, so image 50 adds 18. The Imageset root has no Width
        // and adds the default 0.
        width_sum += attributes.get_value_as_integer("Width", 0);
    }
    void element_end(const std::string&) override {}

    long elements = 0;
    long width_sum = 0;
};

// About 4 MB: one imageset of 40000 images with five attributes each.
std::string description()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Imageset Name=\"big\" Imagefile=\"big.png\">\n";
    for (int i = 0; i < 40000; ++i) {
        text += "  <Image Name=\"image_" + std::to_string(i) + "\" XPos=\"" + std::to_string(i % 2048) +
                "\" YPos=\"" + std::to_string(i / 2048) + "\" Width=\"" + std::to_string(16 + i % 48) +
                "\" Height=\"" + std::to_string(16 + i % 32) + "\" />\n";
    }
    return text + "</Imageset>\n";
}

struct Description_File {
    // The text is built once. mkdtemp fills the X's of pattern in place and returns it, so
    // directory holds the created path.
    Description_File() : text(description())
    {
        char pattern[] = "/tmp/kavo_bench_xml_XXXXXX";
        directory = mkdtemp(pattern);
        path = directory + "/big.imageset";
        std::ofstream(path, std::ios::binary) << text;
    }
    ~Description_File() { std::filesystem::remove_all(directory); }

    std::string text;
    std::string directory;
    std::string path;
};

const Description_File& file()
{
    // A function-local static builds the description and writes the file on the first call, then
    // shares it with both benchmarks. Its destructor removes the directory at exit.
    static const Description_File instance;
    return instance;
}

void module_parse(benchmark::State& state)
{
    // The root is set up outside the loop, so an iteration times only the parse.
    kavo::Root root;
    for (auto _ : state) {
        // A fresh handler per iteration starts its counts at zero.
        Counting_Handler handler;
        root.xml_parser()->parse_file(handler, file().path, "");
        benchmark::DoNotOptimize(handler.width_sum);
    }
    // Both benchmarks count the same text length per iteration, so their byte rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file().text.size()));
}

void tinyxml_parse(benchmark::State& state)
{
    // The buffer is copied once, outside the timed loop. The '\0' ends it, as TinyXML's Parse
    // needs a terminated string.
    std::vector<char> buffer(file().text.begin(), file().text.end());
    buffer.push_back('\n');
    buffer.push_back('\0');
    for (auto _ : state) {
        // A new document per iteration keeps the parses from building on one another.
        TiXmlDocument document;
        benchmark::DoNotOptimize(document.Parse(buffer.data(), nullptr, TIXML_ENCODING_UNKNOWN));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file().text.size()));
}

BENCHMARK(module_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(tinyxml_parse)->Unit(benchmark::kMillisecond);

}
