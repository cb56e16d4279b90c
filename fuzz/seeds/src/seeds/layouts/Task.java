// The service that the seeds module provides.
package seeds.layouts;

public class Task implements Runnable {
    public void run() {}
}
