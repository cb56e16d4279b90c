// A small class of our own that exercises most of what a class file can hold:
// constants of every kind, an inner class, a throws clause, both switch
// instructions, a wide local, exception handlers and nested locals.
import java.io.IOException;

public class Sample {
    static final int ANSWER = 42;
    static final long BIG = 1L << 40;
    static final double HALF = 0.5;
    static final float THIRD = 1.0f / 3.0f;
    static final String GREETING = "hello";

    private int counter;

    static class Counter {
        int value;
        void bump() { value++; }
    }

    public static int add(int a, int b) {
        return a + b;
    }

    int dense(int k) {
        switch (k) {
        case 0: return 10;
        case 1: return 11;
        case 2: return 12;
        default: return -1;
        }
    }

    int sparse(int k) {
        switch (k) {
        case 1: return 1;
        case 1000: return 2;
        case -70000: return 3;
        default: return 0;
        }
    }

    long mix(long x, double y) {
        long r = x * 3 + BIG;
        double d = y * HALF;
        for (int i = 0; i < 3; i++) {
            r += i;
        }
        return r + (long) d;
    }

    void risky() throws IOException {
        try {
            counter++;
            if (counter > ANSWER) {
                throw new IOException(GREETING);
            }
        } catch (IllegalStateException e) {
            counter = 0;
        }
    }

    public static void main(String[] args) throws IOException {
        Counter c = new Counter();
        c.bump();
        int[][] grid = new int[2][3];
        grid[1][2] = add(c.value, ANSWER);
        System.out.println(grid[1][2] + THIRD);
    }
}
