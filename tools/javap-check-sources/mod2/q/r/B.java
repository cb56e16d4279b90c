package q.r; public class B {}
