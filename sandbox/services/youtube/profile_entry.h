// profile_entry.h - a user's profile entry as the data API writes it: an Atom entry, or with
// alt=json the same entry in GData's JSON form.
#pragma once

#include <string>

#include "sandbox/hostile_values.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox::youtube {

// The Atom entry: id, kind, title, author, yt:maxUploadDuration and yt:username with its display
// attribute.
std::string ProfileAtom(const Account& account, HostileValues& hostile);

// The same in GData's JSON form: {"version":"1.0","encoding":"UTF-8","entry":{...}}, an
// element's text as "$t", an attribute as a member, ":" in a name as "$", the elements Atom lets
// repeat (category, author) as arrays.
std::string ProfileJson(const Account& account, HostileValues& hostile);

}  // namespace onlineupload::sandbox::youtube
