// A page has no file to write a contact sheet to (its command line refuses the option); the sheet's
// drawing library is not in the page either.
#include "platform/art/ContactSheet.h"

namespace art {

std::string ContactSheet::write(const std::filesystem::path&) const { return "contact sheets are not made in the browser"; }

}  // namespace art
