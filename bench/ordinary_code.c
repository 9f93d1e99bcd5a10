/* A mix of everyday C, built both for the guest and for the host: sorting, a CRC, a matrix product
 * and string copying. */

enum { sortCount = 256, crcBytes = 1024, order = 12, nameCount = 64, nameSize = 32 };

static int numbers[sortCount];
static unsigned char bytes[crcBytes];
static unsigned crcTable[256];
static int left[order][order], right[order][order], product[order][order];
static char names[nameCount][nameSize], text[nameCount * nameSize];

static unsigned nextRandom(unsigned* state) {
    *state = *state * 1103515245u + 12345u;
    return *state >> 16;
}

static void prepare(void) {
    unsigned state = 1;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        /* Eight shifts with the reflected polynomial. For i = 128, seven shifts leave 1 and the
           eighth gives 0xedb88320. */
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xedb88320u : 0);
        crcTable[i] = crc;
    }
    for (int i = 0; i < crcBytes; ++i)
        bytes[i] = (unsigned char)nextRandom(&state);
    for (int row = 0; row < order; ++row) {
        for (int column = 0; column < order; ++column) {
            left[row][column] = (int)(nextRandom(&state) % 4096) - 2048;
            right[row][column] = (int)(nextRandom(&state) % 4096) - 2048;
        }
    }
    for (int i = 0; i < nameCount; ++i) {
        /* From 4 to 31 letters, so the zeroed array keeps at least one terminator for joinNames. */
        const unsigned length = 4 + nextRandom(&state) % (nameSize - 4);
        for (unsigned letter = 0; letter < length; ++letter)
            names[i][letter] = (char)('a' + nextRandom(&state) % 26);
    }
}

/* Sorts a range that includes last. After partitioning, it recurses into the left part and loops
   on the right. The pivot is a value from the range, so both scans stop inside it. */
static void quickSort(int* first, int* last) {
    while (first < last) {
        const int pivot = first[(last - first) / 2];
        int* low = first;
        int* high = last;
        while (low <= high) {
            while (*low < pivot)
                ++low;
            while (*high > pivot)
                --high;
            if (low <= high) {
                const int held = *low;
                *low++ = *high;
                *high-- = held;
            }
        }
        quickSort(first, high);
        first = low;
    }
}

static unsigned sort(void) {
    /* The same seed each round gives quickSort unsorted input again. Element 0 is left out, which
       makes element 128 the median of the other 255. */
    unsigned state = 2;
    for (int i = 1; i < sortCount; ++i)
        numbers[i] = (int)nextRandom(&state);
    quickSort(numbers + 1, numbers + sortCount - 1);
    return (unsigned)numbers[sortCount / 2];
}

static unsigned crc(void) {
    unsigned sum = ~0u;
    for (int i = 0; i < crcBytes; ++i)
        sum = sum >> 8 ^ crcTable[(sum ^ bytes[i]) & 0xff];
    return ~sum;
}

static unsigned multiply(void) {
    for (int row = 0; row < order; ++row) {
        for (int column = 0; column < order; ++column) {
            int sum = 0;
            /* Twelve products of at most 2^22 in size stay far below the limit of an int. */
            for (int i = 0; i < order; ++i)
                sum += left[row][i] * right[i][column];
            product[row][column] = sum >> 12;
        }
    }
    return (unsigned)product[bytes[0] % order][bytes[1] % order];
}

/* A name and its space take at most 32 bytes, so 64 names just fit into text. They also take at
   least 320, so the index from bytes[0], at most 255, falls within what was written. */
static unsigned joinNames(void) {
    char* to = text;
    for (int i = 0; i < nameCount; ++i) {
        for (const char* from = names[i]; *from; ++from)
            *to++ = *from;
        *to++ = ' ';
    }
    return (unsigned)(to - text) + (unsigned char)text[bytes[0]];
}

/* Each round recomputes the same values, so the result is rounds times the sum of one round,
   modulo 2^32. compiledC relies on this when it compares guest and host. */
unsigned start(unsigned rounds) {
    unsigned result = 0;
    prepare();
    while (rounds--)
        result += sort() + crc() + multiply() + joinNames();
    return result;
}
