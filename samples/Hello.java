// The class of the worked examples of tumbex-asm: a greeting and a count,
// each from a constant that an edited listing changes.
// Compiled with: javac -d samples samples/Hello.java (javac 17)
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello, world");
        System.out.println(3);
    }
}
