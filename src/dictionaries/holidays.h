#pragma once

// The company's holidays (swdns): one row per date, with a name. No widgets.

#include "dictionaries/dictionary.h"

namespace kv::dictionaries {

// The description of the holidays' dictionary window "sloSWDNS".
DictionaryDescription holidaysDictionary();

}  // namespace kv::dictionaries
