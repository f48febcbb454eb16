#include "timeacct/file_table.hpp"

namespace tollog::timeacct {

// To be written: the channels and their buffered files.
struct FileTable::Channels {};

FileTable::FileTable() : channels_(new Channels) {}
FileTable::~FileTable() {
    close_all();
    delete channels_;
}

void FileTable::close_all() {}

}  // namespace tollog::timeacct
