#include "timeacct/file_table.hpp"

namespace tollog::timeacct {

FileTable::~FileTable() { close_all(); }

void FileTable::close_all() {}

}  // namespace tollog::timeacct
