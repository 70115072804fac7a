#include <iostream>
#include <string>
#include <vector>

#include "tools/imagestrip/StripTool.h"

// morv-imagestrip pack STRIP FRAME...   writes the frames into STRIP
// morv-imagestrip unpack STRIP FOLDER STEM   writes FOLDER/STEM1.png, ...
// morv-imagestrip info STRIP            prints the frame count and size
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (args.size() >= 3 && args[0] == "pack")
        error = Brenvik::Tools::PackImageStrip({args.begin() + 2, args.end()}, args[1]);
    else if (args.size() == 4 && args[0] == "unpack")
        error = Brenvik::Tools::UnpackImageStrip(args[1], args[2], args[3]);
    else if (args.size() == 2 && args[0] == "info")
    {
        const std::string text = Brenvik::Tools::DescribeImageStrip(args[1]);
        std::cout << text << '\n';
        return text.find(" frames ") != std::string::npos ? 0 : 1;
    }
    else
    {
        std::cerr << "usage: morv-imagestrip pack STRIP FRAME... | unpack STRIP FOLDER STEM | info STRIP\n";
        return 2;
    }
    if (!error.empty())
    {
        std::cerr << "morv-imagestrip: " << error << '\n';
        return 1;
    }
    return 0;
}
