// Seeds for the StackMapTable: methods whose frames are of every kind javac
// writes (same, same with one stack item, both extended, chop 1 to 3,
// append 1 to 3, full) over locals and stack items of every verification
// type (top, int, float, double, long, null, object, uninitialized this,
// uninitialized).
package seeds.layouts;

public class Frames {
    final String text;

    Frames(String text) {
        this.text = text;
    }

    Frames(boolean p) {
        this(p ? "yes" : "no");
    }

    static int chopAndAppend(boolean p, int n) {
        {
            long wide = n;
            double real = n / 2.0;
            float part = n / 3.0f;
            while (wide < 100)
                wide += (long) (real + part);
            n = (int) wide;
        }
        if (p)
            n++;
        {
            int a = n;
            String s = "s" + a;
            Object o = s;
            for (int i = 0; i < a; i++)
                n += o.hashCode();
        }
        if (!p)
            n--;
        return n;
    }

    static int full(boolean p, int n) {
        int a = n * 2;
        int b = Math.max(a, p ? 1 : 2);
        StringBuilder built = new StringBuilder(p ? "x" : "y");
        Object none = p ? null : null;
        return b + built.length() + (none == null ? 0 : 1);
    }

    static int top(boolean p) {
        int a;
        int b = 1;
        if (p) {
            a = 2;
            b += a;
        }
        return b;
    }

    static int extended(boolean p, int a, int b, int c) {
        if (p) {
            a = a * b + c * a + b * c + a * a + b * b + c * c + a * b * c + a / (b | 1) + b / (c | 1) + c / (a | 1);
            b = a * b + c * a + b * c + a * a + b * b + c * c + a * b * c + a / (b | 1) + b / (c | 1) + c / (a | 1);
        }
        int d = p ? 0 : a * b + c * a + b * c + a * a + b * b + c * c + a * b * c + a / (b | 1) + b / (c | 1) + c / (a | 1)
                + a * c + b * a + c * b + a * a * a + b * b * b + c * c * c + a % (b | 1) + b % (c | 1) + c % (a | 1);
        return d;
    }

    static int caught(String s) {
        try {
            return Integer.parseInt(s);
        } catch (NumberFormatException e) {
            return -1;
        } finally {
            s = null;
        }
    }
}
