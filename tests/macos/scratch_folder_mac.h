// A fresh folder under the temporary folder, removed with everything in it when the test ends.
// Fresh each time also because NSBundle keeps the bundles it has opened, by path.
#pragma once

#import <Foundation/Foundation.h>

#include <stdlib.h>

#include <string>

struct ScratchFolder {
    std::string path;

    ScratchFolder() {
        std::string pattern =
            [NSTemporaryDirectory() stringByAppendingPathComponent:@"input-helper.XXXXXX"]
                .fileSystemRepresentation;
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        if (!path.empty()) {
            [[NSFileManager defaultManager] removeItemAtPath:@(path.c_str()) error:nil];
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Makes the folder at `relative` and every folder above it; answers its full path.
    std::string makeFolder(const std::string& relative) const {
        const std::string full = path + "/" + relative;
        [[NSFileManager defaultManager] createDirectoryAtPath:@(full.c_str())
                                  withIntermediateDirectories:YES
                                                   attributes:nil
                                                        error:nil];
        return full;
    }
};
