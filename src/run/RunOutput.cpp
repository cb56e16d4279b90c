#include "run/RunOutput.h"

#include "run/Messages.h"

namespace listing {

bool RunOutput::open(Console& console, const std::string& path, std::FILE* standardOutput)
{
    name_ = path.empty() ? std::string("standard output") : path;
    if (path.empty()) {
        standard_.emplace(standardOutput, false);
        return true;
    }
    file_.emplace(console, path);
    return file_->opened();
}

void RunOutput::finish()
{
    // A file's failure is thrown by its finish, once its stream is gone.
    if (file_) {
        file_->finish();
        return;
    }
    standard_->flush();
    endIfFailed(*standard_, name_);
}

}  // namespace listing
