#pragma once

#include "platform/dao/Dao.h"

namespace dao {

// How MoveLast reads a long ordered dynaset. By default it reads every key,
// so that a caller who walks the rows or jumps into them afterwards pays one
// read. Switched on, it counts the rows and reads the keys of the end alone,
// for a grid that shows the count and the last screen; the rows between are
// read when a cursor first goes there. Clones made later take the setting;
// other kinds of recordset ignore it.
void EndeZuerstLesen(Recordset& rs, bool an);

}  // namespace dao
