/*
 * Trims trailing spaces by scanning backwards, then shrinking the text once.
 */
#include <znBase/CString.h>

namespace znString {

void CString::rstripSpaces() {
    std::size_t end = data.size();
    while (end > 0 && data[end - 1] == ' ')
        --end;
    data.resize(end);
}

} // namespace znString
