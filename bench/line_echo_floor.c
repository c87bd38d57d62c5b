/* The floor for the helper's request path: read a line, write a fixed reply line, with standard
   output line-buffered. Nothing can answer a line through pipes much faster. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
    setvbuf(stdout, NULL, _IOLBF, 0);
    char *line = NULL;
    size_t capacity = 0;
    while (getline(&line, &capacity, stdin) >= 0) {
        if (fputs("{\"id\":1,\"ok\":true,\"version\":1}\n", stdout) == EOF) break;
    }
    free(line);
    return 0;
}
