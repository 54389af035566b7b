// The child list of a record: 4-byte little-endian numbers with no framing. Every operation is compared with the
// same operation on a plain vector of the numbers read.

#include "FuzzInput.h"

#include "tree/ChildList.h"

#include <algorithm>
#include <vector>

using namespace yw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t op = in.byte();
    // Numbers for the operations: small ones collide with the list's own now and then.
    auto number = [&in]() {
        const uint8_t b = in.byte();
        return b < 200 ? int(b % 8) : int(in.word()) - 32768;
    };
    const int n = number();
    const int target = number();
    const int position = int(in.byte()) - 2;
    const QByteArray list = in.rest();

    const std::vector<int> numbers = childlist::decode(list);
    FUZZ_CHECK(numbers.size() == size_t(list.size() / 4));
    FUZZ_CHECK(childlist::count(list) == int(numbers.size()));
    FUZZ_CHECK(childlist::encode(numbers) == list.left(list.size() / 4 * 4));

    const auto at = std::find(numbers.begin(), numbers.end(), n);
    FUZZ_CHECK(childlist::contains(list, n) == (at != numbers.end()));
    FUZZ_CHECK(childlist::positionOf(list, n) == (at == numbers.end() ? 0 : int(at - numbers.begin()) + 1));

    std::vector<int> expected = numbers;
    QByteArray changed;
    switch (op % 6) {
    case 0:
        changed = childlist::append(list, n);
        expected.push_back(n);
        break;
    case 1:
        changed = childlist::append(list, std::vector<int>{n, target});
        expected.push_back(n);
        expected.push_back(target);
        break;
    case 2:
        changed = childlist::remove(list, n);
        std::erase(expected, n);
        break;
    case 3:
    case 4: {
        changed = op % 6 == 3 ? childlist::insertBefore(list, target, n) : childlist::insertAfter(list, target, n);
        std::vector<int> built;
        for (const int x : numbers) {
            if (x == target && op % 6 == 3)
                built.push_back(n);
            built.push_back(x);
            if (x == target && op % 6 == 4)
                built.push_back(n);
        }
        expected = built;
        break;
    }
    default:
        changed = childlist::insertAt(list, position, n);
        if (position >= 1 && size_t(position) <= numbers.size())
            expected.insert(expected.begin() + (position - 1), n);
        else
            expected.push_back(n);
        break;
    }
    FUZZ_CHECK(changed.size() % 4 == 0);
    FUZZ_CHECK(childlist::decode(changed) == expected);
    return 0;
}
