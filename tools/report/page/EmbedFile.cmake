# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DSYMBOL=NAME -P EmbedFile.cmake: writes a C++ source that
# holds the bytes of INPUT as `extern const std::string_view NAME`, so that the program carries
# the file and needs no copy of it where it runs.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
    "// Made by EmbedFile.cmake from ${INPUT}\n"
    "#include <string_view>\n\n"
    "namespace {\nconst unsigned char bytes[] = {\n${bytes}0};\n}\n\n"
    "namespace stlio {\nextern const std::string_view ${SYMBOL};\n"
    "const std::string_view ${SYMBOL}(reinterpret_cast<const char*>(bytes), ${size});\n}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
